// Fixed texts of the launcher.
#pragma once

#include "WinTypes.h"

inline constexpr char kUpdateFailedMessage[] = "程序更新失败,请关闭当前打开的应用程序!";
inline constexpr char kUpdateFailedCaption[] = "提示";
inline constexpr char kRegistryKeyName[] = "Varnholt";

// Files and folders of the program folder.
inline constexpr char kInstalledManifest[] = "FileInfo.xml";
inline constexpr char kPendingFolder[] = "temp\\";
inline constexpr char kPendingManifest[] = "temp\\FileInfo.xml";
inline constexpr char kBackupManifest[] = "ieClient\\FileInfo.xml";
inline constexpr char kClientProgram[] = "Quintara.exe";
inline constexpr char kLauncherProgram[] = "Tixaro.exe";
inline constexpr char kOpenVerb[] = "open";

// A pending update that fails this many starts in a row is discarded; the count of failed
// starts is kept in this ini file of the program folder.
inline constexpr int kUpdateFailureLimit = 3;
inline constexpr char kUpdateStateFile[] = "ieClient\\Porticon.ini";
inline constexpr char kUpdateStateSection[] = "Update";
inline constexpr char kFailedStartsKey[] = "FailedStarts";

// Operator log lines of the launcher: the number of failed starts in a row; the limit; the
// control's key and file.
inline constexpr char kLogUpdateFailedFormat[] = "程序更新未能应用 (连续第 %d 次)";
inline constexpr char kLogUpdateDiscardedFormat[] = "程序更新连续 %d 次未能应用, 已放弃; 下次启动时重新下载";
inline constexpr char kLogRegistrationFailedFormat[] = "控件 %s 未能注册: %s";

// Settings files and the grid library installed into the system folder.
inline constexpr char kPrintSettingsSource[] = "ieClient\\qnSetPrint.ini";
inline constexpr char kPrintSettingsTarget[] = "\\qnSetPrint.ini";
inline constexpr char kSystemInfoSource[] = "ieClient\\qnSysInfo.ini";
inline constexpr char kSystemInfoTarget[] = "\\qnSysInfo.ini";
inline constexpr char kGridLibrarySource[] = "ieClient\\Latticor.dll";
inline constexpr char kGridLibraryTarget[] = "\\Latticor.dll";

// win.ini section and keys of the registered controls, with their files.
inline constexpr char kControlsSection[] = "QNTXR";
inline constexpr char kControlRegistered[] = "1";
struct ControlEntry {
  const char* key;
  const char* file;  // below the program folder; null: the grid library in the system folder
};
inline constexpr ControlEntry kControls[] = {
    {"Latticor", nullptr},
    {"TOKENIX", "ieClient\\Tokenix.ocx"},
    {"Webhostor", "ieClient\\Webhostor.ocx"},
    {"Quadmark", "ieClient\\Quadmark.ocx"},
    {"Labelcmd.ocx", "ieClient\\Labelcmd.ocx"},
};

// The registration program, taken from the system folder by its full path only.
inline constexpr char kRegsvr32Program[] = "\\regsvr32.exe";
inline constexpr char kRegsvr32Silent[] = " /s ";
// How long one registration may take before the launcher gives up on it.
inline constexpr DWORD kRegistrationTimeLimitMs = 30000;

// Given by the client's user switch: wait for that process (up to the time limit) before updating.
inline constexpr char kWaitForProcessParameter[] = "/waitpid:";
inline constexpr unsigned kWaitForProcessMs = 60000;
