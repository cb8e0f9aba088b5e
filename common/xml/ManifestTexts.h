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

// Why a manifest was refused whole (quoted locals in front or between).
inline constexpr char kRefusalEmptyPath[] = "an entry has an empty path";
inline constexpr char kRefusalSeparator[] = " and ";
inline constexpr char kRefusalTwoSpellings[] = " name one file";
inline constexpr char kRefusalInsideFile[] = " lies inside the file ";
inline constexpr char kRefusalSignaturePath[] = " is the path of a signature";
