// The type library of the report control: identifiers, enumerations, the dual interface
// IPrentolo in its vtable order and the event dispinterface IPrentoloEvents. The type
// information is kept as tables (PrentoloControl_TLB.cpp) in place of a binary type library.
#pragma once

#include "ComServ.hpp"
#include "objbase.h"
#include "olectl.h"

// {77317D09-9C04-49D1-A846-4CA2B41241C2}
DEFINE_GUID(LIBID_PrentoloControl, 0x77317D09, 0x9C04, 0x49D1, 0xA8, 0x46, 0x4C, 0xA2, 0xB4, 0x12, 0x41, 0xC2);
// {69D86A68-3B79-4612-921E-95C8D5D35352}
DEFINE_GUID(IID_IPrentolo, 0x69D86A68, 0x3B79, 0x4612, 0x92, 0x1E, 0x95, 0xC8, 0xD5, 0xD3, 0x53, 0x52);
// {8180BFF1-716F-4A0E-B080-A30A9E6AA036}
DEFINE_GUID(DIID_IPrentoloEvents, 0x8180BFF1, 0x716F, 0x4A0E, 0xB0, 0x80, 0xA3, 0x0A, 0x9E, 0x6A, 0xA0, 0x36);
// {3F9223A8-3B4E-4C01-A1F2-DEB35CA34E68}
DEFINE_GUID(CLSID_Prentolo, 0x3F9223A8, 0x3B4E, 0x4C01, 0xA1, 0xF2, 0xDE, 0xB3, 0x5C, 0xA3, 0x4E, 0x68);

// A COM type library is registered under its LIBID together with its version, here 3.0. Changing
// either number makes it a different registration for clients that refer to the old one.
const WORD PrentoloControlMajorVersion = 3;
const WORD PrentoloControlMinorVersion = 0;

// Hosts pass and store these as plain numbers, so the values are part of the contract. They do not
// run from left to right: right is 1 and centre is 2.
enum TxAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
// Shared by BevelInner and BevelOuter, which are set independently of each other.
enum TxBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };
enum TxBorderStyle { bsNone = 0, bsSingle = 1 };
enum TxDragMode { dmManual = 0, dmAutomatic = 1 };
// No method of IPrentolo takes this type.
enum TxMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
// Zero means help by keyword, so a zeroed value is a real choice and not "no help".
enum TxHelpType { htKeyword = 0, htContext = 1 };

// Dispatch identifiers of the events.
#define DISPID_OnCanResize 1
// An event sink receives just this number in Invoke, so the identifiers have to stay as they are.
// The gaps, such as 3 to 7 and 7 to 16, cannot be closed up.
#define DISPID_OnClick 2
#define DISPID_OnConstrainedResize 3
#define DISPID_OnDblClick 7
#define DISPID_OnResize 16

// A compiled client calls by position. IUnknown and IDispatch fill slots 0 to 6, so get_Alignment
// is slot 7, and put_Alignment is slot 8. Adding, removing or swapping a method anywhere but at
// the end moves the slots behind it, and existing clients would then call the wrong method.
struct IPrentolo : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Alignment(TxAlignment* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Alignment(TxAlignment Value) = 0;
  // VARIANT_BOOL is 16 bits wide and its true value is -1, not 1. Compare with VARIANT_FALSE
  // instead of testing for 1.
  virtual HRESULT STDMETHODCALLTYPE get_AutoSize(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AutoSize(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BevelInner(TxBevelCut* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BevelInner(TxBevelCut Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BevelOuter(TxBevelCut* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BevelOuter(TxBevelCut Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BorderStyle(TxBorderStyle* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BorderStyle(TxBorderStyle Value) = 0;
  // By COM rules the caller owns the returned string and frees it with SysFreeString. The data
  // members write their outcome to the caption, so a host reads it here after such a call.
  virtual HRESULT STDMETHODCALLTYPE get_Caption(BSTR* Value) = 0;
  // A text set by the host lasts only until a member reports its outcome in the caption.
  virtual HRESULT STDMETHODCALLTYPE put_Caption(BSTR Value) = 0;
  // An OLE_COLOR holds either an RGB value or, with the top bit set, the index of a system colour.
  // It has to go through OleTranslateColor before it can serve as a COLORREF.
  virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Ctl3D(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Ctl3D(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UseDockManager(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UseDockManager(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DockSite(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DockSite(VARIANT_BOOL Value) = 0;
  // Signed because the predefined VCL cursors have negative numbers, crDrag being -12.
  virtual HRESULT STDMETHODCALLTYPE get_DragCursor(short* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DragCursor(short Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DragMode(TxDragMode* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DragMode(TxDragMode Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FullRepaint(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FullRepaint(VARIANT_BOOL Value) = 0;
  // The caller receives a reference of its own and has to release it.
  virtual HRESULT STDMETHODCALLTYPE get_Font(IFontDisp** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Font(IFontDisp* Value) = 0;
  // In Visual Basic, "Set x.Font = f" binds to this method and a plain assignment to put_Font, so
  // both slots are needed.
  virtual HRESULT STDMETHODCALLTYPE putref_Font(IFontDisp* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Locked(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Locked(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentColor(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentColor(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentCtl3D(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentCtl3D(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DoubleBuffered(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DoubleBuffered(VARIANT_BOOL Value) = 0;
  // Has no put method, as with VisibleDockClientCount below, so the property is read-only.
  virtual HRESULT STDMETHODCALLTYPE get_AlignDisabled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VisibleDockClientCount(LONG* Value) = 0;
  // The answer comes back through the pointer, since the return value is taken by the HRESULT.
  virtual HRESULT STDMETHODCALLTYPE DrawTextBiDiModeFlagsReadingOnly(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE InitiateAction() = 0;
  virtual HRESULT STDMETHODCALLTYPE IsRightToLeft(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE UseRightToLeftReading(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE UseRightToLeftScrollBar(VARIANT_BOOL* Value) = 0;
  // Belongs with DragCursor by its type, but its slot is here, after the methods; moving it up
  // would shift the slots between.
  virtual HRESULT STDMETHODCALLTYPE get_Cursor(short* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cursor(short Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HelpType(TxHelpType* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HelpType(TxHelpType Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HelpKeyword(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HelpKeyword(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSubComponent(VARIANT_BOOL IsSubComponent) = 0;
  // Opens the connection from a connection string. AddSqlCommand and ClearAllSqlCommand do nothing
  // until this member, put_ConnectionObj or AddRecordset has succeeded.
  virtual HRESULT STDMETHODCALLTYPE AddConnectionStr(BSTR ConnectionStr) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrintReport(BSTR ReportPath) = 0;
  // Each call takes the next query slot, beginning with 1, so the order of the calls decides the
  // numbers of the data sets.
  virtual HRESULT STDMETHODCALLTYPE AddSqlCommand(BSTR CommandSQL) = 0;
  virtual HRESULT STDMETHODCALLTYPE DesignReport(BSTR ReportPath) = 0;
  // Closes and empties the queries and starts the slot numbers again, so the next command gets
  // slot 1.
  virtual HRESULT STDMETHODCALLTYPE ClearAllSqlCommand() = 0;
  // Deletes the host form with its connection and data sources, unless a report is busy.
  // InitialNoConnect can make a new form.
  virtual HRESULT STDMETHODCALLTYPE FreeReport() = 0;
  // The implementation ignores the index and answers S_OK. The slot has to remain for the methods
  // after it.
  virtual HRESULT STDMETHODCALLTYPE SetMainADOQ(LONG CurIndex) = 0;
  // Goes further than closing the connection: the host form is deleted too, and while there is
  // none AddConnectionStr only reports that in the caption.
  virtual HRESULT STDMETHODCALLTYPE CloseADOConnect() = 0;
  virtual HRESULT STDMETHODCALLTYPE DownLoadReportFile(BSTR SqlCommandStr, BSTR FiledName, BSTR FileAllPath) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpLoadReportFile(BSTR TableName, BSTR WhereStr, BSTR FileAllPath, BSTR FiledName, BSTR FiledNameList, BSTR ValuesList) = 0;
  virtual HRESULT STDMETHODCALLTYPE DesignReportNOConnect(BSTR ReportPath) = 0;
  // Makes a host form without any connection. Once it has succeeded, further calls change nothing
  // until the form is freed.
  virtual HRESULT STDMETHODCALLTYPE InitialNoConnect() = 0;
  // The index chooses the procedure slot that the parameter members and ExecProc then refer to. A
  // host names the procedure, gives its parameters and calls ExecProc, in this order.
  virtual HRESULT STDMETHODCALLTYPE AddProcedureName(LONG ProcedureNameIndex, BSTR ProcedureName) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddParameterName(LONG ProcedureNameIndex, BSTR ParameterName) = 0;
  // The value stands before the parameter index, while the first argument is still the procedure
  // slot.
  virtual HRESULT STDMETHODCALLTYPE AddParameterValue(LONG ProcedureNameIndex, BSTR AddParameterValue, LONG AddParameterIndex) = 0;
  // Accepts slots from 1 up to kLastUsedSlot; with another index it does nothing and still answers
  // S_OK.
  virtual HRESULT STDMETHODCALLTYPE ExecProc(LONG ProcedureNameIndex) = 0;
  // Blanks the procedure names as well as closing the procedures, so AddProcedureName is needed
  // before the next ExecProc.
  virtual HRESULT STDMETHODCALLTYPE CloseProc() = 0;
  // Passes name and value on together, without a parameter index, in place of separate calls of
  // AddParameterName and AddParameterValue.
  virtual HRESULT STDMETHODCALLTYPE AddParameterNameValue(LONG ProcedureNameIndex, BSTR AddParameterName, BSTR AddParameterValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportRTF(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportXLS(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportXML(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportPDF(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportBMP(BSTR ReportPath, BSTR FileName) = 0;
  // The two switches are 32-bit int, not VARIANT_BOOL. Changing their type would alter the call
  // for compiled clients.
  virtual HRESULT STDMETHODCALLTYPE PrintReportEx(BSTR ReportPath, int bPrintView, int bShowDialog) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportJPEG(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportTIFF(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportHTML(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportTXT(BSTR ReportPath, BSTR FileName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportFile(BSTR ReportPath, BSTR FileName, BSTR FileType, int bExportSet) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xlsExportStyles(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsExportStyles(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xlsExportPictures(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsExportPictures(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xlsMergeCells(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsMergeCells(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xlsWysiwyg(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsWysiwyg(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReportName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReportName(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xmlExportStyles(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xmlExportStyles(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xmlWysiwyg(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xmlWysiwyg(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xmlExportPageBreaks(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xmlExportPageBreaks(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xmlShowProgress(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xmlShowProgress(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xmlOpenExcelAfterExport(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xmlOpenExcelAfterExport(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xmlShowDialog(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xmlShowDialog(VARIANT_BOOL Value) = 0;
  // The xls options continue here after the xml group. Their place follows the slot order, not the
  // subject.
  virtual HRESULT STDMETHODCALLTYPE get_xlsShowDialog(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsShowDialog(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xlsShowProgress(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsShowProgress(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xlsOpenExcelAfterExport(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_xlsOpenExcelAfterExport(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PrintOptionShowDialog(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PrintOptionShowDialog(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PrintOptionPrinter(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PrintOptionPrinter(BSTR Value) = 0;
  // A text, unlike the LONG of PrintOptionCopies.
  virtual HRESULT STDMETHODCALLTYPE get_PrintOptionPageNumbers(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PrintOptionPageNumbers(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PrintOptionCollate(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PrintOptionCollate(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PrintOptionCopies(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PrintOptionCopies(LONG Value) = 0;
  // The VARIANT has to hold an ADO recordset. No connection is needed first, but a host form is.
  virtual HRESULT STDMETHODCALLTYPE AddRecordset(VARIANT vRecordset) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearAllRecordset() = 0;
  // Answers a VARIANT of type VT_DISPATCH, or an empty one when there is no host form.
  virtual HRESULT STDMETHODCALLTYPE get_ConnectionObj(VARIANT* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ConnectionObj(VARIANT Value) = 0;
  // The name is kept in the host form and is lost when that form is freed.
  virtual HRESULT STDMETHODCALLTYPE get_RSCName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RSCName(BSTR Value) = 0;
};

// The type library: the class, its two interfaces and the enumerations.
extern const vcl::TTypeLibraryInfo PrentoloControlTypeLibrary;
// The extern matters: a const object at namespace scope would otherwise be local to each source
// file.
extern const winlayer::DispInterfaceInfo IPrentoloInfo;
extern const winlayer::DispInterfaceInfo IPrentoloEventsInfo;
