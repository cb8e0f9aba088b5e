// Fixed texts of the update manifest FileInfo.xml, read by the client and the launcher.
#pragma once

inline constexpr char kManifestFileName[] = "FileInfo.xml";
inline constexpr char kManifestRootPath[] = "/AutoUpdata";
inline constexpr char kManifestRootElement[] = "AutoUpdata";
inline constexpr char kManifestLocalAttr[] = "local";
inline constexpr char kManifestUrlAttr[] = "url";
inline constexpr char kManifestVersionAttr[] = "version";
inline constexpr char kManifestSizeAttr[] = "filesize";
// Element name of each entry when a manifest is written back (the readers do not check it).
inline constexpr char kManifestEntryElement[] = "file";
