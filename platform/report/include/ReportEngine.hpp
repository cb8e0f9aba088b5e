// The report engine: templates of our own XML format (docs/report-templates.md), prepared into
// pages from the attached datasets, shown in a preview window, edited in a designer window,
// printed through the print service, and exported by nine filters.
// Errors are raised as vcl::Exception, as the component library does; its users catch them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.hpp"
#include "DB.hpp"

namespace vcl {

// A dataset as a template sees it: a component's rows under a user name.
class TReportDataset : public TComponent {
 public:
  TReportDataset(TComponent* owner, TDataSet* dataSet) : TComponent(owner), DataSet(dataSet) {}
  std::string UserName;
  TDataSet* DataSet;
};

// One object of a template or of a prepared page; positions and sizes in millimetres.
struct TReportObject {
  enum Kind { Text, Line, Rect, Picture } kind = Text;
  double left = 0, top = 0, width = 0, height = 0;
  std::string text;  // template: with [expressions]; prepared: resolved
  std::string font = "WenQuanYi Micro Hei";
  double size = 10;  // points
  bool bold = false;
  std::string align = "left";  // left, center, right
  unsigned color = 0x000000;   // 0xRRGGBB
  unsigned fill = 0xFFFFFFFF;  // none
  bool frame = false;
  double lineWidth = 0.2;
  std::string file;  // pictures
};

struct TReportBand {
  std::string kind;     // title, pageheader, header, masterdata, footer, summary, pagefooter
  std::string dataset;  // masterdata: the user name of its dataset
  double height = 0;
  std::vector<TReportObject> objects;
};

struct TReportPageTemplate {
  double width = 210, height = 297, margin = 10;
  std::vector<TReportBand> bands;
};

struct TPreparedPage {
  double width = 210, height = 297;
  std::vector<TReportObject> objects;
};

struct TPrintOptions {
  bool ShowDialog = true;
  std::string Printer;      // empty: the default printer
  std::string PageNumbers;  // e.g. "1,3-5"; empty: all
  bool Collate = true;
  long Copies = 1;
};

class TReport;

// Base of the nine export filters.
class TReportExportFilter : public TComponent {
 public:
  using TComponent::TComponent;
  bool ShowDialog = true;
  bool ShowProgress = true;
  std::string FileName;  // a Windows path
  virtual std::string FormatName() const = 0;
  // Writes the prepared pages to FileName; raises on failure.
  virtual void Write(const std::vector<TPreparedPage>& pages) = 0;
};

class TRTFExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  std::string FormatName() const override { return "RTF"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

// Excel workbook; written as .xlsx, the one Excel format a library here can write.
class TXLSExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  bool ExportStyles = true;
  bool ExportPictures = true;
  bool MergeCells = true;
  bool Wysiwyg = true;
  bool OpenExcelAfterExport = false;
  std::string FormatName() const override { return "XLS"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

// Excel XML (SpreadsheetML).
class TXMLExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  bool ExportStyles = true;
  bool ExportPageBreaks = true;
  bool Wysiwyg = true;
  bool OpenExcelAfterExport = false;
  std::string FormatName() const override { return "XML"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

// Image filters: one file per page; page 1 goes to FileName, page n to name_n.ext.
// TIFF writes every page into the one file.
class TImageExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  int Resolution = 96;  // dots per inch
};

class TBMPExport : public TImageExport {
 public:
  using TImageExport::TImageExport;
  std::string FormatName() const override { return "BMP"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

class TJPEGExport : public TImageExport {
 public:
  using TImageExport::TImageExport;
  int Quality = 90;
  std::string FormatName() const override { return "JPEG"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

class TTIFFExport : public TImageExport {
 public:
  using TImageExport::TImageExport;
  std::string FormatName() const override { return "TIFF"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

class TTXTExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  std::string FormatName() const override { return "TXT"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

class THTMLExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  std::string FormatName() const override { return "HTML"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

class TPDFExport : public TReportExportFilter {
 public:
  using TReportExportFilter::TReportExportFilter;
  std::string FormatName() const override { return "PDF"; }
  void Write(const std::vector<TPreparedPage>& pages) override;
};

class TReport : public TComponent {
 public:
  explicit TReport(TComponent* owner);

  // The template's file name (a Windows path); set by LoadFromFile.
  std::string FileName;
  TPrintOptions PrintOptions;
  bool ShowProgress = true;

  // The datasets a template can read, by user name.
  std::vector<TReportDataset*> DataSets;
  TReportDataset* FindDataset(const std::string& userName) const;

  // Loads a template. A missing file raises unless ignoreMissing, which keeps the report as it is
  // and returns false. A file that is not a template raises.
  bool LoadFromFile(const std::string& path, bool ignoreMissing = false);
  void LoadFromText(const std::string& xml);
  std::string SaveToText() const;
  void SaveToFile(const std::string& path) const;
  void Clear();

  // Builds the pages from the template and the datasets' rows.
  void PrepareReport(bool clearLast = true);
  const std::vector<TPreparedPage>& PreparedPages() const { return prepared_; }

  // Modal windows: the preview of the prepared report, and the designer of the template.
  void ShowPreparedReport();
  void ShowReport();
  void DesignReport();
  // Prints the prepared report; returns false when the print dialog was cancelled.
  bool Print();
  // Runs the filter over the prepared report (its options dialog first when ShowDialog).
  bool Export(TReportExportFilter* filter);

  const std::vector<TReportPageTemplate>& Pages() const { return pages_; }

 private:
  std::vector<TReportPageTemplate> pages_;
  std::vector<TPreparedPage> prepared_;
};

// Renders a page to PNG bytes at a resolution; used by the image filters, the preview and tests.
std::string RenderPageToPng(const TPreparedPage& page, int dpi);

}  // namespace vcl
