// Window classes and messages of the report engine's modal windows, for tests and hosts.
#pragma once

#include "windows.h"

namespace vcl {

inline constexpr char kReportPreviewClass[] = "ReportPreviewWindow";
inline constexpr char kReportDesignerClass[] = "ReportDesignerWindow";
inline constexpr char kReportDialogClass[] = "ReportOptionsDialog";

// Sent to a preview: the current page index (0-based) and the number of pages.
inline constexpr UINT WM_REPORT_GETPAGE = WM_USER + 301;
inline constexpr UINT WM_REPORT_GETPAGECOUNT = WM_USER + 302;
// Sent to the designer: saves the template to the report's file name; returns TRUE on success.
inline constexpr UINT WM_REPORT_SAVE = WM_USER + 303;
// Options dialogs (print, export) end with WM_COMMAND IDOK or IDCANCEL.
// WM_COMMAND to a preview: prints the prepared report with the report's print options.
inline constexpr WORD kReportPrintCommand = 3001;

}  // namespace vcl
