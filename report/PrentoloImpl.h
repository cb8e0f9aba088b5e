// The report control: an ActiveX control wrapping an invisible panel, whose members connect the
// shared host form to a database, feed it data sources and report each outcome in Caption.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ADODB.hpp"
#include "AxCtrls.hpp"
#include "ExtCtrls.hpp"
#include "PrentoloControl_TLB.h"
#include "ado/Objects.h"

// Declares the COM object behind IPrentolo, which joins two kinds of member. Panel properties act
// on this control's own panel, while the report members work on one host form and one report
// shared by the controls, so what one control loads or sets is seen by the others. Printing,
// designing and exporting by format run through RunReportMember, which turns errors into Caption
// text; the option properties run through RunOptionMember, which returns errors as failing
// results. Printing and ExportFile need a ready data source first and otherwise return without a
// word.
class TPrentolo : public vcl::TActiveXControl<IPrentolo> {
 public:
  // Only hands the factory to the base class; the panel and the host form are dealt with later, in
  // InitializeControl.
  explicit TPrentolo(vcl::TActiveXControlFactory& factory) : vcl::TActiveXControl<IPrentolo>(factory) {}
  ~TPrentolo() override;

  // The Tx enums are the COM side of the panel's own enums and are converted to them by number.
  HRESULT STDMETHODCALLTYPE get_Alignment(TxAlignment* Value) override;
  HRESULT STDMETHODCALLTYPE put_Alignment(TxAlignment Value) override;
  // The Boolean setters take any nonzero value as true; the getters answer VARIANT_TRUE (-1) or
  // VARIANT_FALSE (0).
  HRESULT STDMETHODCALLTYPE get_AutoSize(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_AutoSize(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_BevelInner(TxBevelCut* Value) override;
  HRESULT STDMETHODCALLTYPE put_BevelInner(TxBevelCut Value) override;
  HRESULT STDMETHODCALLTYPE get_BevelOuter(TxBevelCut* Value) override;
  HRESULT STDMETHODCALLTYPE put_BevelOuter(TxBevelCut Value) override;
  HRESULT STDMETHODCALLTYPE get_BorderStyle(TxBorderStyle* Value) override;
  HRESULT STDMETHODCALLTYPE put_BorderStyle(TxBorderStyle Value) override;
  HRESULT STDMETHODCALLTYPE get_Caption(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Caption(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR Value) override;
  HRESULT STDMETHODCALLTYPE get_Ctl3D(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Ctl3D(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_UseDockManager(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_UseDockManager(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_DockSite(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_DockSite(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_DragCursor(short* Value) override;
  HRESULT STDMETHODCALLTYPE put_DragCursor(short Value) override;
  HRESULT STDMETHODCALLTYPE get_DragMode(TxDragMode* Value) override;
  HRESULT STDMETHODCALLTYPE put_DragMode(TxDragMode Value) override;
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_FullRepaint(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_FullRepaint(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** Value) override;
  HRESULT STDMETHODCALLTYPE put_Font(IFontDisp* Value) override;
  HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* Value) override;
  HRESULT STDMETHODCALLTYPE get_Locked(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Locked(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_ParentColor(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_ParentColor(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_ParentCtl3D(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_ParentCtl3D(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_DoubleBuffered(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_DoubleBuffered(VARIANT_BOOL Value) override;
  // Read-only: the panel reports this state and there is no setter for it.
  HRESULT STDMETHODCALLTYPE get_AlignDisabled(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_VisibleDockClientCount(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE DrawTextBiDiModeFlagsReadingOnly(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE InitiateAction() override;
  HRESULT STDMETHODCALLTYPE IsRightToLeft(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE UseRightToLeftReading(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE UseRightToLeftScrollBar(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_Cursor(short* Value) override;
  HRESULT STDMETHODCALLTYPE put_Cursor(short Value) override;
  HRESULT STDMETHODCALLTYPE get_HelpType(TxHelpType* Value) override;
  HRESULT STDMETHODCALLTYPE put_HelpType(TxHelpType Value) override;
  HRESULT STDMETHODCALLTYPE get_HelpKeyword(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_HelpKeyword(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetSubComponent(VARIANT_BOOL IsSubComponent) override;
  HRESULT STDMETHODCALLTYPE AddConnectionStr(BSTR ConnectionStr) override;
  // Opens the preview window, not the printer, and sets the print dialog option on each time.
  // PrintReportEx can print directly.
  HRESULT STDMETHODCALLTYPE PrintReport(BSTR ReportPath) override;
  HRESULT STDMETHODCALLTYPE AddSqlCommand(BSTR CommandSQL) override;
  // Works without a ready data source. A missing template is reported in Caption and the designer
  // stays closed, unlike in DesignReportNOConnect.
  HRESULT STDMETHODCALLTYPE DesignReport(BSTR ReportPath) override;
  HRESULT STDMETHODCALLTYPE ClearAllSqlCommand() override;
  HRESULT STDMETHODCALLTYPE FreeReport() override;
  HRESULT STDMETHODCALLTYPE SetMainADOQ(LONG CurIndex) override;
  HRESULT STDMETHODCALLTYPE CloseADOConnect() override;
  // The query must yield exactly one row. No row, or more than one, is reported in Caption and no
  // file is written. Without a ready connection it returns silently, and a successful download
  // leaves Caption as it was.
  HRESULT STDMETHODCALLTYPE DownLoadReportFile(BSTR SqlCommandStr, BSTR FiledName, BSTR FileAllPath) override;
  // One row matching the condition gets the file in its field. If none matches, a row is inserted
  // from the two lists and the condition is queried again, and the file is loaded only if exactly
  // one row is found then. Several matches, or no match with no lists to insert from, end with a
  // message in Caption.
  HRESULT STDMETHODCALLTYPE UpLoadReportFile(BSTR TableName, BSTR WhereStr, BSTR FileAllPath, BSTR FiledName, BSTR FiledNameList, BSTR ValuesList) override;
  // Requires NoConnectReady to be 1, which is tested even before the form. A path without a file
  // is no error here: the designer opens on the current report, which takes the path as its file
  // name.
  HRESULT STDMETHODCALLTYPE DesignReportNOConnect(BSTR ReportPath) override;
  HRESULT STDMETHODCALLTYPE InitialNoConnect() override;
  HRESULT STDMETHODCALLTYPE AddProcedureName(LONG ProcedureNameIndex, BSTR ProcedureName) override;
  HRESULT STDMETHODCALLTYPE AddParameterName(LONG ProcedureNameIndex, BSTR ParameterName) override;
  HRESULT STDMETHODCALLTYPE AddParameterValue(LONG ProcedureNameIndex, BSTR AddParameterValue, LONG AddParameterIndex) override;
  HRESULT STDMETHODCALLTYPE ExecProc(LONG ProcedureNameIndex) override;
  HRESULT STDMETHODCALLTYPE CloseProc() override;
  HRESULT STDMETHODCALLTYPE AddParameterNameValue(LONG ProcedureNameIndex, BSTR AddParameterName, BSTR AddParameterValue) override;
  // This and the other single-format exports differ only in the type name they give ExportThrough.
  // They do not test for a ready data source, they suppress the filter's dialog, and they leave
  // Caption alone on success.
  HRESULT STDMETHODCALLTYPE ExportRTF(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportXLS(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportXML(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportPDF(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportBMP(BSTR ReportPath, BSTR FileName) override;
  // Nonzero bPrintView opens the preview; 0 prepares the report and prints it with the progress
  // display off. A bShowDialog of 0 turns the print dialog off, so a call with 0 and 0 prints
  // without preview or dialog.
  HRESULT STDMETHODCALLTYPE PrintReportEx(BSTR ReportPath, int bPrintView, int bShowDialog) override;
  HRESULT STDMETHODCALLTYPE ExportJPEG(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportTIFF(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportHTML(BSTR ReportPath, BSTR FileName) override;
  HRESULT STDMETHODCALLTYPE ExportTXT(BSTR ReportPath, BSTR FileName) override;
  // The type is upper-cased before it is compared, so pdf selects the PDF filter, while JPG
  // matches nothing because the table entry is JPEG; an unknown type is named in Caption. A
  // bExportSet of 0 turns the filters' dialogs off, and any other value leaves them as they are.
  // Needs a ready data source.
  HRESULT STDMETHODCALLTYPE ExportFile(BSTR ReportPath, BSTR FileName, BSTR FileType, int bExportSet) override;
  HRESULT STDMETHODCALLTYPE get_xlsExportStyles(VARIANT_BOOL* Value) override;
  // Written straight to the XLS filter on the shared form, so it also affects exports started by
  // another control.
  HRESULT STDMETHODCALLTYPE put_xlsExportStyles(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xlsExportPictures(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xlsExportPictures(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xlsMergeCells(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xlsMergeCells(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xlsWysiwyg(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xlsWysiwyg(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_ReportName(BSTR* Value) override;
  // Assigning loads the template at once instead of just storing a name. A missing file is
  // reported in Caption, yet the call itself succeeds.
  HRESULT STDMETHODCALLTYPE put_ReportName(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_xmlExportStyles(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xmlExportStyles(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xmlWysiwyg(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xmlWysiwyg(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xmlExportPageBreaks(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xmlExportPageBreaks(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xmlShowProgress(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xmlShowProgress(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xmlOpenExcelAfterExport(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xmlOpenExcelAfterExport(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xmlShowDialog(VARIANT_BOOL* Value) override;
  // Turning the dialog off lasts only until the next export through this filter, because
  // DialogsBackOn then sets it to true whatever it was before.
  HRESULT STDMETHODCALLTYPE put_xmlShowDialog(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xlsShowDialog(VARIANT_BOOL* Value) override;
  // Like xmlShowDialog, this is set back to true after an export that used the filter; ExportFile
  // does so for all the filters, whichever type it wrote.
  HRESULT STDMETHODCALLTYPE put_xlsShowDialog(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xlsShowProgress(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xlsShowProgress(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_xlsOpenExcelAfterExport(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_xlsOpenExcelAfterExport(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_PrintOptionShowDialog(VARIANT_BOOL* Value) override;
  // PrintReport and PrintReportEx set this option themselves after loading the template, so a
  // value given here does not decide their behaviour.
  HRESULT STDMETHODCALLTYPE put_PrintOptionShowDialog(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_PrintOptionPrinter(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_PrintOptionPrinter(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_PrintOptionPageNumbers(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_PrintOptionPageNumbers(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_PrintOptionCollate(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_PrintOptionCollate(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_PrintOptionCopies(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_PrintOptionCopies(LONG Value) override;
  HRESULT STDMETHODCALLTYPE AddRecordset(VARIANT vRecordset) override;
  HRESULT STDMETHODCALLTYPE ClearAllRecordset() override;
  HRESULT STDMETHODCALLTYPE get_ConnectionObj(VARIANT* Value) override;
  HRESULT STDMETHODCALLTYPE put_ConnectionObj(VARIANT Value) override;
  HRESULT STDMETHODCALLTYPE get_RSCName(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_RSCName(BSTR Value) override;

 protected:
  // Called with the container's new sink, or with null to disconnect. The old sink is released
  // first, so at most one is held.
  void EventSinkChanged(IUnknown* eventSink) override;
  void DefinePropertyPages(const std::function<void(REFCLSID)>& define) override;
  // Must run before the panel properties are used, since it sets PanelControl; it also creates the
  // host form if there is none.
  void InitializeControl() override;

 private:
  // The size and the flag go both ways: the container may alter the proposed size, or refuse it by
  // setting resize to false.
  void CanResizeEvent(vcl::TObject* sender, int& newWidth, int& newHeight, bool& resize);
  void ClickEvent(vcl::TObject* sender);
  // The four limits go both ways as well; without a sink they stay as the panel gave them.
  void ConstrainedResizeEvent(vcl::TObject* sender, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
  void DblClickEvent(vcl::TObject* sender);
  void ResizeEvent(vcl::TObject* sender);

  void SetCaption(const std::string& text);
  // Caption := the error's text, with no password of the connection in it.
  void SetErrorCaption(const std::exception& error, const std::string& connectionString = "");
  bool SetSql(vcl::TADOQuery* query, const std::string& text);
  void ClearQuery(vcl::TADOQuery* query);
  void ShowNotConnectedBox();
  // A member of the report's own: held under the unit lock, on a form that exists, with its
  // errors in Caption; with needsReady it does nothing until a data source is ready.
  HRESULT RunReportMember(bool needsReady, const std::function<void()>& body);
  // An option property: an error, a freed form among them, is the caller's failing result.
  HRESULT RunOptionMember(const std::function<void()>& body);
  // Exports through the filter of the type (as ExportFile names them).
  HRESULT ExportThrough(const char* type, BSTR ReportPath, BSTR FileName);

  // A borrowed pointer to the panel the base class holds, null until InitializeControl.
  vcl::TPanel* PanelControl = nullptr;
  // A counted reference, or null when there is no sink that takes events; each relay tests it
  // before calling.
  IDispatch* EventSink = nullptr;
  // Shared ownership: the connection object stays alive at least as long as this member refers to
  // it.
  std::shared_ptr<ado::Connection> SavedConnectionObject;
};
