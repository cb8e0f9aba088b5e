// Printing, preview, design and export of report templates, the filter and print options, and
// report templates kept in a database table. The shared state is held under the unit lock for
// the whole member, modal report windows included.
#include <memory>

#include "BstrText.h"
#include "PrentoloImpl.h"
#include "UploadStatements.h"
#include "ReportTexts.h"
#include "UnitMain.h"

namespace texts = report_texts;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The filters in the order ExportFile compares their types.
struct ExportType {
  const char* type;
  vcl::TReportExportFilter* (*filter)(TFrmMain* form);
};

const ExportType kExportTypes[] = {
    {"XLS", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->XLSExport; }},
    {"XML", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->XMLExport; }},
    {"TXT", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->TXTExport; }},
    {"BMP", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->BMPExport; }},
    {"JPEG", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->JPEGExport; }},
    {"PDF", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->PDFExport; }},
    {"TIFF", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->TIFFExport; }},
    {"HTML", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->HTMLExport; }},
    {"RTF", [](TFrmMain* f) -> vcl::TReportExportFilter* { return f->RTFExport; }},
};

vcl::TReportExportFilter* FilterOfType(const std::string& type) {
  for (const auto& entry : kExportTypes) {
    if (type == entry.type) return entry.filter(FrmMain);
  }
  return nullptr;
}

// Every export ends with the filters' dialogs on again, also when it failed.
class DialogsBackOn {
 public:
  explicit DialogsBackOn(std::vector<vcl::TReportExportFilter*> filters) : filters_(std::move(filters)) {}
  ~DialogsBackOn() {
    for (auto* filter : filters_) filter->ShowDialog = true;
  }

 private:
  std::vector<vcl::TReportExportFilter*> filters_;
};

std::vector<vcl::TReportExportFilter*> AllFilters() {
  std::vector<vcl::TReportExportFilter*> filters;
  for (const auto& entry : kExportTypes) filters.push_back(entry.filter(FrmMain));
  return filters;
}

class BusyWithReport {
 public:
  BusyWithReport() { ++ReportBusy; }
  ~BusyWithReport() { --ReportBusy; }
};

std::string MissingTemplate(const char* prefix, const std::string& path) {
  return prefix + path + texts::kTemplateNotFound;
}

// The print members and ExportFile name the report after the missing template, as the
// designer they once opened in its place would have been: ReportName then gives that path.
std::string NameAfterMissing(const std::string& path) {
  FrmMain->Report->FileName = path;
  return MissingTemplate(texts::kTemplatePrefix, path);
}

// Loads the template when a file is at the path; false when there is none (nothing changes).
bool LoadTemplate(const std::string& path) {
  if (!vcl::FileExists(path)) return false;
  return FrmMain->Report->LoadFromFile(path, true);
}

vcl::TBlobField* FileField(vcl::TDataSet& dataSet, const std::string& name) {
  auto* field = dynamic_cast<vcl::TBlobField*>(dataSet.FieldByName(name));
  if (!field) throw vcl::EDatabaseError(texts::kNotAFileField + name);
  return field;
}

// The file goes into the one row the query holds; false when that failed (the row is unchanged).
bool LoadIntoRow(vcl::TADOQuery& query, const std::string& fieldName, const std::string& file) {
  try {
    query.Edit();
    FileField(query, fieldName)->LoadFromFile(file);
    query.Post();
    return true;
  } catch (const std::exception&) {
    query.Cancel();
    return false;
  }
}

}  // namespace

HRESULT TPrentolo::RunReportMember(bool needsReady, const std::function<void()>& body) {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    // A freed form is said even where a missing connection is passed over in silence.
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    if (needsReady && !Ready) return;
    BusyWithReport busy;
    try {
      body();
    } catch (const std::exception& error) {
      SetErrorCaption(error);
    }
  });
}

HRESULT TPrentolo::PrintReport(BSTR ReportPath) {
  std::string path = Narrow(ReportPath);
  return RunReportMember(true, [&] {
    // A missing template is reported; the designer is not opened in the preview's place.
    if (!LoadTemplate(path)) return SetCaption(NameAfterMissing(path));
    FrmMain->Report->PrintOptions.ShowDialog = true;
    FrmMain->Report->ShowReport();
    SetCaption(texts::kSuccess);
  });
}

HRESULT TPrentolo::PrintReportEx(BSTR ReportPath, int bPrintView, int bShowDialog) {
  std::string path = Narrow(ReportPath);
  return RunReportMember(true, [&] {
    if (!LoadTemplate(path)) return SetCaption(NameAfterMissing(path));
    vcl::TReport* report = FrmMain->Report;
    report->PrintOptions.ShowDialog = true;
    if (bShowDialog == 0) report->PrintOptions.ShowDialog = false;
    if (bPrintView != 0) {
      report->ShowReport();
    } else {
      report->ShowProgress = false;
      report->PrepareReport(true);
      report->Print();
    }
    SetCaption(texts::kSuccess);
  });
}

HRESULT TPrentolo::DesignReport(BSTR ReportPath) {
  std::string path = Narrow(ReportPath);
  return RunReportMember(false, [&] {
    if (!LoadTemplate(path)) return SetCaption(MissingTemplate(texts::kTemplatePrefix, path));
    FrmMain->Report->DesignReport();
    SetCaption(texts::kSuccess);
  });
}

HRESULT TPrentolo::DesignReportNOConnect(BSTR ReportPath) {
  std::string path = Narrow(ReportPath);
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (NoConnectReady != 1) return SetCaption(texts::kNeedInitialNoConnect);
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    BusyWithReport busy;
    try {
      // A new template: the designer starts from the report as it is, to be saved at the path.
      if (!LoadTemplate(path)) FrmMain->Report->FileName = path;
      FrmMain->Report->DesignReport();
    } catch (const std::exception& error) {
      SetErrorCaption(error);
    }
  });
}

HRESULT TPrentolo::ExportThrough(const char* type, BSTR ReportPath, BSTR FileName) {
  std::string path = Narrow(ReportPath);
  std::string file = Narrow(FileName);
  return RunReportMember(false, [&] {
    if (!LoadTemplate(path)) return SetCaption(MissingTemplate(texts::kExportTemplatePrefix, path));
    FrmMain->Report->PrepareReport(true);
    vcl::TReportExportFilter* filter = FilterOfType(type);
    DialogsBackOn restore({filter});
    filter->ShowDialog = false;
    filter->FileName = file;
    FrmMain->Report->Export(filter);
  });
}

HRESULT TPrentolo::ExportRTF(BSTR ReportPath, BSTR FileName) { return ExportThrough("RTF", ReportPath, FileName); }
HRESULT TPrentolo::ExportXLS(BSTR ReportPath, BSTR FileName) { return ExportThrough("XLS", ReportPath, FileName); }
HRESULT TPrentolo::ExportXML(BSTR ReportPath, BSTR FileName) { return ExportThrough("XML", ReportPath, FileName); }
HRESULT TPrentolo::ExportPDF(BSTR ReportPath, BSTR FileName) { return ExportThrough("PDF", ReportPath, FileName); }
HRESULT TPrentolo::ExportBMP(BSTR ReportPath, BSTR FileName) { return ExportThrough("BMP", ReportPath, FileName); }
HRESULT TPrentolo::ExportJPEG(BSTR ReportPath, BSTR FileName) { return ExportThrough("JPEG", ReportPath, FileName); }
HRESULT TPrentolo::ExportTIFF(BSTR ReportPath, BSTR FileName) { return ExportThrough("TIFF", ReportPath, FileName); }
HRESULT TPrentolo::ExportHTML(BSTR ReportPath, BSTR FileName) { return ExportThrough("HTML", ReportPath, FileName); }
HRESULT TPrentolo::ExportTXT(BSTR ReportPath, BSTR FileName) { return ExportThrough("TXT", ReportPath, FileName); }

HRESULT TPrentolo::ExportFile(BSTR ReportPath, BSTR FileName, BSTR FileType, int bExportSet) {
  std::string path = Narrow(ReportPath);
  std::string file = Narrow(FileName);
  std::string givenType = Narrow(FileType);
  return RunReportMember(true, [&] {
    // A missing template is reported; the designer is not opened in the export's place.
    if (!LoadTemplate(path)) {
      NameAfterMissing(path);
      return SetCaption(MissingTemplate(texts::kExportTemplatePrefix, path));
    }
    FrmMain->Report->PrepareReport(true);
    std::vector<vcl::TReportExportFilter*> filters = AllFilters();
    DialogsBackOn restore(filters);
    for (auto* filter : filters) {
      if (bExportSet == 0) filter->ShowDialog = false;
      filter->FileName = file;
    }
    vcl::TReportExportFilter* filter = FilterOfType(vcl::UpperCase(givenType));
    // A type no filter writes is said, not passed over in silence.
    if (!filter) return SetCaption(texts::kUnknownExportType + givenType);
    FrmMain->Report->Export(filter);
  });
}

// --- options ---------------------------------------------------------------------------------

HRESULT TPrentolo::RunOptionMember(const std::function<void()>& body) {
  // The options catch no errors: what goes wrong is the caller's failing result.
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) {
      SetCaption(texts::kNoHostForm);
      throw vcl::Exception(texts::kNoHostForm);
    }
    body();
  });
}

HRESULT TPrentolo::get_ReportName(BSTR* Value) {
  if (!Value) return E_POINTER;
  return RunOptionMember([&] { *Value = Wide(FrmMain->Report->FileName); });
}

HRESULT TPrentolo::put_ReportName(BSTR Value) {
  std::string path = Narrow(Value);
  return RunOptionMember([&] {
    SetCaption(LoadTemplate(path) ? texts::kSuccess : MissingTemplate(texts::kExportTemplatePrefix, path));
  });
}

#define FILTER_BOOL_OPTION(Name, Filter, Option)                                                        \
  HRESULT TPrentolo::get_##Name(VARIANT_BOOL* Value) {                                                \
    if (!Value) return E_POINTER;                                                                     \
    return RunOptionMember([&] { *Value = FrmMain->Filter->Option ? VARIANT_TRUE : VARIANT_FALSE; }); \
  }                                                                                                   \
  HRESULT TPrentolo::put_##Name(VARIANT_BOOL Value) {                                                 \
    return RunOptionMember([&] { FrmMain->Filter->Option = Value != VARIANT_FALSE; });                \
  }

FILTER_BOOL_OPTION(xlsExportStyles, XLSExport, ExportStyles)
FILTER_BOOL_OPTION(xlsExportPictures, XLSExport, ExportPictures)
FILTER_BOOL_OPTION(xlsMergeCells, XLSExport, MergeCells)
FILTER_BOOL_OPTION(xlsWysiwyg, XLSExport, Wysiwyg)
FILTER_BOOL_OPTION(xlsShowDialog, XLSExport, ShowDialog)
FILTER_BOOL_OPTION(xlsShowProgress, XLSExport, ShowProgress)
FILTER_BOOL_OPTION(xlsOpenExcelAfterExport, XLSExport, OpenExcelAfterExport)
FILTER_BOOL_OPTION(xmlExportStyles, XMLExport, ExportStyles)
FILTER_BOOL_OPTION(xmlWysiwyg, XMLExport, Wysiwyg)
FILTER_BOOL_OPTION(xmlExportPageBreaks, XMLExport, ExportPageBreaks)
FILTER_BOOL_OPTION(xmlShowProgress, XMLExport, ShowProgress)
FILTER_BOOL_OPTION(xmlOpenExcelAfterExport, XMLExport, OpenExcelAfterExport)
FILTER_BOOL_OPTION(xmlShowDialog, XMLExport, ShowDialog)
FILTER_BOOL_OPTION(PrintOptionShowDialog, Report, PrintOptions.ShowDialog)
FILTER_BOOL_OPTION(PrintOptionCollate, Report, PrintOptions.Collate)

HRESULT TPrentolo::get_PrintOptionPrinter(BSTR* Value) {
  if (!Value) return E_POINTER;
  return RunOptionMember([&] { *Value = Wide(FrmMain->Report->PrintOptions.Printer); });
}

HRESULT TPrentolo::put_PrintOptionPrinter(BSTR Value) {
  std::string printer = Narrow(Value);
  return RunOptionMember([&] { FrmMain->Report->PrintOptions.Printer = printer; });
}

HRESULT TPrentolo::get_PrintOptionPageNumbers(BSTR* Value) {
  if (!Value) return E_POINTER;
  return RunOptionMember([&] { *Value = Wide(FrmMain->Report->PrintOptions.PageNumbers); });
}

HRESULT TPrentolo::put_PrintOptionPageNumbers(BSTR Value) {
  std::string pages = Narrow(Value);
  return RunOptionMember([&] { FrmMain->Report->PrintOptions.PageNumbers = pages; });
}

HRESULT TPrentolo::get_PrintOptionCopies(LONG* Value) {
  if (!Value) return E_POINTER;
  return RunOptionMember([&] { *Value = static_cast<LONG>(FrmMain->Report->PrintOptions.Copies); });
}

HRESULT TPrentolo::put_PrintOptionCopies(LONG Value) {
  return RunOptionMember([&] { FrmMain->Report->PrintOptions.Copies = Value; });
}

// --- templates in a database table -------------------------------------------------------------

HRESULT TPrentolo::UpLoadReportFile(BSTR TableName, BSTR WhereStr, BSTR FileAllPath, BSTR FiledName,
                                    BSTR FiledNameList, BSTR ValuesList) {
  std::string table = Narrow(TableName);
  std::string where = Narrow(WhereStr);
  std::string file = Narrow(FileAllPath);
  std::string field = Narrow(FiledName);
  std::string fieldList = Narrow(FiledNameList);
  std::string valueList = Narrow(ValuesList);
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!Ready || !FrmMain || !vcl::FileExists(file)) return SetCaption(texts::kUploadNotConnected);
    try {
      std::unique_ptr<vcl::TADOQuery> query(new vcl::TADOQuery(nullptr));
      query->SetConnection(FrmMain->Connection);
      // The host's table name, condition and lists never become SQL text: names are quoted as
      // identifiers and values bound; a piece of another form is refused.
      UploadStatements statements;
      std::string refused;
      auto quote = [&](const std::string& name) { return query->QuoteIdentifier(name); };
      if (!BuildUploadStatements(quote, table, where, fieldList, valueList, statements, refused)) {
        return SetCaption(std::string(texts::kUploadPieceRefused) + refused);
      }
      // A name the table lacks would make the database read it as a text (SQLite does) or miss
      // every row, and the insert below would add a stray row: it is said, and nothing written.
      query->SQL.SetText(statements.columnsProbe);
      query->Open();
      std::vector<std::string> names = statements.columns;
      names.push_back(field);
      for (const std::string& name : names) {
        if (!query->FindField(name)) return SetCaption(texts::kNoSuchColumn + name);
      }
      query->Close();
      query->SQL.SetText(statements.select);
      query->Params = statements.selectParams;
      query->Open();
      SetCaption(texts::kUploadSelected);
      int rows = query->RecordCount();
      if (rows == 1) {
        // A failed load is said; the row keeps what it had.
        if (!LoadIntoRow(*query, field, file)) SetCaption(texts::kUploadFailed);
        return;
      }
      if (rows > 1) return SetCaption(texts::kSeveralRows);
      if (statements.insert.empty()) return SetCaption(texts::kListsMissing);
      query->Close();
      query->SQL.SetText(statements.insert);
      query->Params = statements.insertParams;
      query->ExecSQL();
      query->Close();
      query->SQL.SetText(statements.select);
      query->Params = statements.selectParams;
      query->Open();
      rows = query->RecordCount();
      // The new row may not match the condition, or may not be the only one that does.
      if (rows == 0) return SetCaption(texts::kRowNotFound);
      if (rows > 1) return SetCaption(texts::kSeveralRows);
      SetCaption(LoadIntoRow(*query, field, file) ? texts::kUploadDone : texts::kUploadFailed);
    } catch (const std::exception& error) {
      SetErrorCaption(error);
    }
  });
}

HRESULT TPrentolo::DownLoadReportFile(BSTR SqlCommandStr, BSTR FiledName, BSTR FileAllPath) {
  std::string sql = Narrow(SqlCommandStr);
  std::string field = Narrow(FiledName);
  std::string file = Narrow(FileAllPath);
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    if (!Ready) return;
    try {
      std::unique_ptr<vcl::TADOQuery> query(new vcl::TADOQuery(nullptr));
      query->SetConnection(FrmMain->Connection);
      query->Close();
      // The host's query runs as the host wrote it.
      query->SQL.SetText(sql);
      query->Open();
      int rows = query->RecordCount();
      // Neither case writes anything, and each is said.
      if (rows == 0) return SetCaption(texts::kRowNotFound);
      if (rows > 1) return SetCaption(texts::kSeveralRows);
      // Replaced whole: a failed write leaves the file that was there.
      FileField(*query, field)->SaveToFile(file);
    } catch (const std::exception& error) {
      SetErrorCaption(error);
    }
  });
}
