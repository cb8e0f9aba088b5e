// Printing as the layer offers it to the programs and controls that print pages: a print folder
// where pages stay when no printer takes them, and the hand-over of a PDF file to the print
// service (CUPS, through its lp program) for a named printer.
#pragma once

#include <string>

namespace winlayer {

// $WINLAYER_PRINT_FOLDER, else <data folder>/printed; made when first asked for.
std::string PrintFolder();
// With $WINLAYER_PRINT_FOLDER set every print stays in the print folder, whatever printer it
// names (tests, machines without a print service).
bool PrintsToFolderOnly();
// A name the print service accepts for a printer: 1 to 127 printable characters, no space,
// '/', '#', '\\', quote or control character, and no leading '-' (which lp would take for an
// option).
bool IsPrinterName(const std::string& name);
// Hands the PDF file to lp for the printer and waits for lp to take it. False, with the reason
// in error (when given), for a name that is no printer name, a file that is not there, no lp,
// or lp refusing the job.
bool SubmitPdfToPrinter(const std::string& pdfFile, const std::string& printer, std::string* error = nullptr);

}  // namespace winlayer
