// Printing, preview, design, export and report templates in a database table are not built
// yet: these members answer E_NOTIMPL, and the host form's report and filters wait for them.
#include "PrentoloImpl.h"

HRESULT TPrentolo::PrintReport(BSTR /*ReportPath*/) { return E_NOTIMPL; }
HRESULT TPrentolo::DesignReport(BSTR /*ReportPath*/) { return E_NOTIMPL; }
HRESULT TPrentolo::DownLoadReportFile(BSTR /*SqlCommandStr*/, BSTR /*FiledName*/, BSTR /*FileAllPath*/) { return E_NOTIMPL; }
HRESULT TPrentolo::UpLoadReportFile(BSTR /*TableName*/, BSTR /*WhereStr*/, BSTR /*FileAllPath*/, BSTR /*FiledName*/, BSTR /*FiledNameList*/, BSTR /*ValuesList*/) { return E_NOTIMPL; }
HRESULT TPrentolo::DesignReportNOConnect(BSTR /*ReportPath*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportRTF(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportXLS(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportXML(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportPDF(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportBMP(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::PrintReportEx(BSTR /*ReportPath*/, int /*bPrintView*/, int /*bShowDialog*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportJPEG(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportTIFF(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportHTML(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportTXT(BSTR /*ReportPath*/, BSTR /*FileName*/) { return E_NOTIMPL; }
HRESULT TPrentolo::ExportFile(BSTR /*ReportPath*/, BSTR /*FileName*/, BSTR /*FileType*/, int /*bExportSet*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsExportStyles(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsExportStyles(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsExportPictures(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsExportPictures(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsMergeCells(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsMergeCells(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsWysiwyg(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsWysiwyg(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_ReportName(BSTR* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_ReportName(BSTR /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xmlExportStyles(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xmlExportStyles(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xmlWysiwyg(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xmlWysiwyg(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xmlExportPageBreaks(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xmlExportPageBreaks(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xmlShowProgress(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xmlShowProgress(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xmlOpenExcelAfterExport(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xmlOpenExcelAfterExport(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xmlShowDialog(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xmlShowDialog(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsShowDialog(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsShowDialog(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsShowProgress(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsShowProgress(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_xlsOpenExcelAfterExport(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_xlsOpenExcelAfterExport(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_PrintOptionShowDialog(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_PrintOptionShowDialog(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_PrintOptionPrinter(BSTR* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_PrintOptionPrinter(BSTR /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_PrintOptionPageNumbers(BSTR* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_PrintOptionPageNumbers(BSTR /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_PrintOptionCollate(VARIANT_BOOL* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_PrintOptionCollate(VARIANT_BOOL /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::get_PrintOptionCopies(LONG* /*Value*/) { return E_NOTIMPL; }
HRESULT TPrentolo::put_PrintOptionCopies(LONG /*Value*/) { return E_NOTIMPL; }
