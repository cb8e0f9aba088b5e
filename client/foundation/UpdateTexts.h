// Fixed texts of the start-up update download. Texts shared with the server (the manifest
// request path, the url separator, the signature suffix) are in ServerProtocol.h.
#pragma once

#include "ServerProtocol.h"

// Request tags: the manifest, its signature, and the signature of a downloaded file.
inline constexpr char kTagManifest[] = "update";
inline constexpr char kTagManifestSignature[] = "upmsig";
inline constexpr char kTagSignature[] = "upsign";

// The server's manifest and its signature arrive as downloads into the program folder (their
// signature is checked over the bytes as served) and are removed once read.
inline constexpr char kManifestDownloadName[] = "FileInfo.xml.download";

// An entry whose url holds this text (in any letter case, at any position) is written into the
// Windows folder, below kWindowsFolderSeparator.
inline constexpr char kSystemFolderMarker[] = "windir/";
inline constexpr char kWindowsFolderSeparator[] = "\\";
// A Windows-folder entry is downloaded under this added suffix and moved into place once checked.
inline constexpr char kPartialDownloadSuffix[] = ".download";

inline constexpr char kPendingFolderName[] = "temp\\";
inline constexpr char kPendingManifestName[] = "temp\\FileInfo.xml";
inline constexpr char kLauncherFileName[] = "Tixaro.exe";

// The status line of the login dialog while a file downloads.
inline constexpr char kDownloadLabelPrefix[] = "正在下载 ";
inline constexpr char kDownloadLabelNone[] = "正在下载更新文件";

// Operator log lines: download label and size; file name, expected and actual size.
inline constexpr char kLogDownloadOkFormat[] = "%s 完成 (%d 字节)";
inline constexpr char kLogSizeMismatchFormat[] = "更新文件 %s 大小不符: 应为 %ld 字节, 实为 %d 字节";
// File name, size of a file whose size is right but whose signature is not.
inline constexpr char kLogSignatureFailedFormat[] = "更新文件 %s 签名无效 (%d 字节)";
// File name, size of a file whose name makes it a program, library or control but which is no
// program of this machine.
inline constexpr char kLogNotAProgramFormat[] = "更新文件 %s 不是本机程序 (%d 字节)";
// File name, size of a checked file that could not be moved into the Windows folder.
inline constexpr char kLogMoveFailedFormat[] = "更新文件 %s 无法放入 Windows 文件夹 (%d 字节)";
inline constexpr char kLogLauncherCopyFailed[] = "启动程序 Tixaro.exe 无法替换, 下次启动时重新下载";
inline constexpr char kLogManifestWriteFailed[] = "更新清单 temp\\FileInfo.xml 无法写入, 本次更新不生效";

// The notice after a failed check: prefix + file name + suffix, or the text without a name.
inline constexpr char kUpdateSizeMsgPrefix[] = "更新文件 ";
inline constexpr char kUpdateSizeMsgSuffix[] = " 下载不完整或签名无效。\n按“确定”重新下载, 按“取消”放弃本次更新。";
inline constexpr char kUpdateSizeMsgNoName[] = "更新文件下载不完整或签名无效。\n按“确定”重新下载, 按“取消”放弃本次更新。";
inline constexpr char kUpdateDoneNotice[] = "程序更新已下载完成, 下次启动时生效。";

// Debug-log lines of a server manifest that is not taken (the client then starts as without an
// update).
inline constexpr char kDebugManifestOverLimit[] =
    "update: the server's manifest of %d bytes is over the %lu-byte reply limit; no update this time\n";
inline constexpr char kDebugManifestUnsigned[] = "update: the server's manifest has no signature; no update this time\n";
inline constexpr char kDebugManifestBadSignature[] =
    "update: the server's manifest is not signed by the publisher; no update this time\n";
inline constexpr char kDebugManifestRefused[] = "update: the server's manifest is refused: %s; no update this time\n";
// A signed manifest taken: entries to download, entries in all.
inline constexpr char kDebugManifestTaken[] = "update: %d of the server's %d entries are new or newer\n";
// Why a manifest entry cannot be placed: the local, and the file that is in its way.
inline constexpr char kDebugFolderOverFile[] = "\"%s\" needs a folder where the file \"%s\" is";
