// Printing, preview, design and export through the control's members, with the modal report
// windows answered by the test's hook and the printer being the print folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ControlFixture.h"
#include "ReportTexts.h"
#include "ReportWindows.hpp"
#include "winlayer/Hooks.h"

namespace {

using report_test::ReadFile;
using report_test::Text;
using report_test::WriteFile;
namespace texts = report_texts;

// Sized so that one row fills a page: 30 mm less two 5 mm margins leaves 20, the header band takes
// 8, and the remaining 12 hold one 10 mm row but not two. Two rows therefore make two pages, which
// the page count and print dialog tests rely on.
const char kSmallTemplate[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report><page width="100" height="30" margin="5">
  <band kind="pageheader" height="8"><text left="0" top="0" width="90" height="6">节目单 第[Page#]页</text></band>
  <band kind="masterdata" height="10" dataset="数据集1"><text left="0" top="0" width="90" height="6">[title]</text></band>
</page></report>)";

// A BSTR for the length of one call.
class Arg {
 public:
  // Text allocates the string and this object owns it. Use it as an unnamed argument and don't
  // copy it, since each destructor frees the pointer it holds.
  explicit Arg(const std::string& text) : value_(Text(text)) {}
  ~Arg() { SysFreeString(value_); }
  // Implicit, so an Arg can stand where a member takes a BSTR. The temporary lives until the end
  // of the full expression, so the string is valid throughout the call and gone after it.
  operator BSTR() const { return value_; }

 private:
  BSTR value_;
};

// Text copied while the window was open, so a test can still check it after the window has closed.
struct Window {
  std::string className;
  std::string title;
};

class ReportMembers : public report_test::ControlWorld {
 protected:
  // The base runs first because it provides folder_, from which the paths here are built.
  void SetUp() override {
    ControlWorld::SetUp();
    small_ = folder_ + "/small.xml";
    WriteFile(small_, kSmallTemplate);
    // Just a path: no file is created there, and the tests for missing templates depend on that.
    missing_ = folder_ + "/missing.xml";
    // Every report window is recorded, then answered as answer_ says (closed by default).
    winlayer::SetModalHook([this](HWND window, winlayer::ModalEvent event) {
      // Other modal events are passed over, so a window is recorded and answered at its start and
      // not again.
      if (event != winlayer::ModalEvent::Started) return;
      char name[64] = {}, title[256] = {};
      GetClassNameA(window, name, sizeof name);
      GetWindowTextA(window, title, sizeof title);
      windows_.push_back({name, title});
      // The window is recorded before it is answered, so the answer gets a reference into
      // windows_. An answer that opens a further window comes back through this hook and grows the
      // vector, which may move the record it was given.
      if (answer_) answer_(window, windows_.back());
      // The answer may already have closed the window, hence the check. Posting leaves the close
      // to the window's own message loop, behind anything the answer posted: an IDOK queued there
      // is handled before this WM_CLOSE. Without the close, a test with no answer would wait on
      // the modal window.
      if (IsWindow(window)) PostMessageA(window, WM_CLOSE, 0, 0);
    });
  }
  void TearDown() override {
    // The hook's lambda holds this, so it is taken away before the fixture is torn down.
    winlayer::SetModalHook(nullptr);
    ControlWorld::TearDown();
  }

  void ConnectAndQuery() {
    Connect(control_, SqliteConnectionString());
    AddSql(control_, "select title from shows order by id");
    // A failed ASSERT leaves this helper but not the test that called it, so later failures in the
    // same test may only follow from this one.
    ASSERT_EQ(CaptionOf(control_), texts::kDatasetAdded);
  }
  std::vector<std::string> WindowClasses() const {
    std::vector<std::string> names;
    for (const auto& w : windows_) names.push_back(w.className);
    return names;
  }
  // Lists what the print folder holds so far, over the whole test and in no particular order, so
  // callers compare counts or look at each file.
  std::vector<std::string> Printed() const {
    std::vector<std::string> files;
    std::string folder = folder_ + "/winlayer/printed";
    // The folder may not exist before something is printed, and directory_iterator would throw on
    // a missing one.
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
  }
  bool PrintDialogFlag() {
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(control_->get_PrintOptionShowDialog(&flag), S_OK);
    // VARIANT_TRUE is -1, so the flag is compared with VARIANT_FALSE instead of with 1 or true.
    return flag != VARIANT_FALSE;
  }
  std::string ReportName() {
    BSTR name = nullptr;
    EXPECT_EQ(control_->get_ReportName(&name), S_OK);
    std::string text = report_test::Narrow(name);
    // The getter's string belongs to the caller. A name left null is fine here: Narrow turns it
    // into an empty string and SysFreeString ignores null.
    SysFreeString(name);
    return text;
  }

  std::string small_;
  std::string missing_;
  std::vector<Window> windows_;
  // Runs while the member under test is still inside its modal window, so it can send messages to
  // that window and call the control again. Empty means the window is just closed.
  std::function<void(HWND, const Window&)> answer_;
};

TEST_F(ReportMembers, MissingTemplatesAreSaidAndOpenNoWindow) {
  ConnectAndQuery();
  control_->put_ReportName(Arg(small_));
  const std::string out = folder_ + "/out.pdf";
  // The two messages differ in the colon alone, ASCII here and full-width in m2. The comparison is
  // exact, so each member has to keep its own form.
  const std::string m1 = "文件:" + missing_ + " 没找到.";
  const std::string m2 = "文件：" + missing_ + " 没找到.";
  // The print members and ExportFile name the report after the path they were given (the
  // designer that once opened there would have saved to it); the others keep the last name.
  const struct {
    const char* member;
    std::function<HRESULT()> call;
    std::string caption;
    bool namesTheReport;
  } cases[] = {
      {"PrintReport", [&] { return control_->PrintReport(Arg(missing_)); }, m1, true},
      {"PrintReportEx", [&] { return control_->PrintReportEx(Arg(missing_), 1, 1); }, m1, true},
      {"DesignReport", [&] { return control_->DesignReport(Arg(missing_)); }, m1, false},
      {"ExportPDF", [&] { return control_->ExportPDF(Arg(missing_), Arg(out)); }, m2, false},
      {"ExportTXT", [&] { return control_->ExportTXT(Arg(missing_), Arg(out)); }, m2, false},
      {"ExportFile", [&] { return control_->ExportFile(Arg(missing_), Arg(out), Arg("PDF"), 0); }, m2, true},
      {"ReportName", [&] { return control_->put_ReportName(Arg(missing_)); }, m2, false},
  };
  for (const auto& c : cases) {
    // Loading the small template sets both the name and the caption, so "before" must be written
    // after it. Each case then starts from small_, and a name of missing_ can only come from the
    // member just called.
    control_->put_ReportName(Arg(small_));
    SetCaption(control_, "before");
    EXPECT_EQ(c.call(), S_OK) << c.member;
    EXPECT_EQ(CaptionOf(control_), c.caption) << c.member;
    EXPECT_EQ(ReportName(), c.namesTheReport ? missing_ : small_) << c.member;
  }
  // The streamed message is evaluated only when the check fails, that is when windows_ has a first
  // element to name.
  EXPECT_TRUE(windows_.empty()) << "no designer in a print's or an export's place: " << windows_[0].className;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ReportMembers, PrintReportPreviewsWithThePrintDialogOn) {
  ConnectAndQuery();
  // Turned off first, so that finding it on at the end shows PrintReport itself set it.
  control_->put_PrintOptionShowDialog(VARIANT_FALSE);
  LRESULT pages = 0;
  // SendMessage returns after the window has answered, so the count is taken while the preview is
  // still open and before the hook posts its close.
  answer_ = [&](HWND window, const Window&) { pages = SendMessageA(window, vcl::WM_REPORT_GETPAGECOUNT, 0, 0); };
  ASSERT_EQ(control_->PrintReport(Arg(small_)), S_OK);
  EXPECT_EQ(CaptionOf(control_), "T");
  EXPECT_EQ(WindowClasses(), std::vector<std::string>{vcl::kReportPreviewClass});
  EXPECT_EQ(pages, 2) << "two shows, one 10 mm row each on a 30 mm page after its header";
  EXPECT_TRUE(PrintDialogFlag());
  EXPECT_TRUE(Printed().empty()) << "a preview prints nothing by itself";
}

TEST_F(ReportMembers, PrintReportExPreviewsOrPrintsWithOrWithoutTheDialog) {
  ConnectAndQuery();
  // The first argument picks between preview (1) and printing at once (0). The second is left
  // behind as the print dialog option, even when a preview is shown and no dialog appears: case
  // {1, 1} opens one window, prints nothing and leaves the option on.
  const struct {
    int view, dialog;
    std::vector<std::string> windows;
    size_t printed;
    bool flagAfter;
  } cases[] = {
      {0, 0, {}, 1, false},
      {0, 1, {vcl::kReportDialogClass}, 1, true},
      {1, 0, {vcl::kReportPreviewClass}, 0, false},
      {1, 1, {vcl::kReportPreviewClass}, 0, true},
  };
  // Printed files pile up over the cases, so each case is judged by its increase: the count goes
  // 0, 1, 2 and then stays at 2 through both previews.
  size_t printedBefore = 0;
  // Only the print dialog is confirmed; a preview falls through to the hook's close and so prints
  // nothing.
  answer_ = [](HWND window, const Window& w) {
    if (w.className == vcl::kReportDialogClass) PostMessageA(window, WM_COMMAND, IDOK, 0);
  };
  for (const auto& c : cases) {
    windows_.clear();
    SetCaption(control_, "before");
    ASSERT_EQ(control_->PrintReportEx(Arg(small_), c.view, c.dialog), S_OK);
    EXPECT_EQ(CaptionOf(control_), "T") << c.view << c.dialog;
    EXPECT_EQ(WindowClasses(), c.windows) << c.view << c.dialog;
    EXPECT_EQ(Printed().size() - printedBefore, c.printed) << c.view << c.dialog;
    EXPECT_EQ(PrintDialogFlag(), c.flagAfter) << c.view << c.dialog;
    printedBefore = Printed().size();
  }
  // Leaves the dialog option off, so the check below can tell that PrintReport switched it on.
  control_->PrintReportEx(Arg(small_), 0, 0);
  control_->PrintReport(Arg(small_));
  EXPECT_TRUE(PrintDialogFlag()) << "PrintReport turns the dialog on again";
  for (const auto& file : Printed()) EXPECT_EQ(ReadFile(file).compare(0, 5, "%PDF-"), 0) << file;
}

TEST_F(ReportMembers, ThePreviewPrintsWithTheOptionsTheMemberLeft) {
  ConnectAndQuery();
  // Sent, not posted, so the preview has carried out its print command before the hook closes it.
  answer_ = [](HWND window, const Window& w) {
    if (w.className == vcl::kReportPreviewClass) SendMessageA(window, WM_COMMAND, vcl::kReportPrintCommand, 0);
  };
  ASSERT_EQ(control_->PrintReportEx(Arg(small_), 1, 0), S_OK);
  // The second argument 0 turned the dialog option off, and the preview's print obeys it: a dialog
  // would appear here as a second window.
  EXPECT_EQ(WindowClasses(), std::vector<std::string>{vcl::kReportPreviewClass}) << "printed without a dialog";
  EXPECT_EQ(Printed().size(), 1u);
}

// On a screen the operator works the windows with their buttons: the preview pages on and prints,
// the print dialog shows what it will print and confirms, and each opens centred on the screen.
TEST_F(ReportMembers, ThePreviewsButtonsPageOnAndPrintThroughTheDialog) {
  ConnectAndQuery();
  // Looks through the window's direct children for one whose label is exactly the text given, and
  // returns null when there is none.
  auto button = [](HWND window, const char* text) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char label[64] = {};
      GetWindowTextA(child, label, sizeof label);
      if (std::string(label) == text) return child;
    }
    return static_cast<HWND>(nullptr);
  };
  // No page has this number, so the check fails if the preview was never asked.
  LRESULT pageAfterNext = -1;
  std::string summary;
  std::vector<POINT> centres;
  answer_ = [&](HWND window, const Window& w) {
    // A copy, because w refers into windows_ and the print button below makes that vector grow
    // while this answer is still running.
    std::string kind = w.className;
    RECT r;
    GetWindowRect(window, &r);
    // Taken as each window starts, before a button can change anything, and checked once the
    // member has returned.
    centres.push_back({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    if (kind == vcl::kReportPreviewClass) {
      // A failed ASSERT ends this answer only; the hook then still closes the window, so the test
      // cannot hang on a missing button.
      ASSERT_TRUE(button(window, "下一页"));
      SendMessageA(button(window, "下一页"), BM_CLICK, 0, 0);
      pageAfterNext = SendMessageA(window, vcl::WM_REPORT_GETPAGE, 0, 0);
      // The click opens the print dialog in a modal loop of its own, so this lambda is entered a
      // second time, for the dialog, before SendMessage returns here. That is why the preview is
      // recorded before the dialog.
      SendMessageA(button(window, "打印"), BM_CLICK, 0, 0);
    } else if (kind == vcl::kReportDialogClass) {
      for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[256] = {};
        GetWindowTextA(child, text, sizeof text);
        // Picks out the line about page numbers by its label, without relying on the order of the
        // dialog's controls.
        if (std::string(text).find("页码") != std::string::npos) summary = text;
      }
      ASSERT_TRUE(button(window, "确定"));
      SendMessageA(button(window, "确定"), BM_CLICK, 0, 0);
    }
  };
  ASSERT_EQ(control_->PrintReport(Arg(small_)), S_OK);
  EXPECT_EQ(WindowClasses(), (std::vector<std::string>{vcl::kReportPreviewClass, vcl::kReportDialogClass}));
  // Pages count from 0 here, so one step on from the first page gives 1.
  EXPECT_EQ(pageAfterNext, 1);
  EXPECT_NE(summary.find("全部（共 2 页）"), std::string::npos) << summary;
  EXPECT_EQ(Printed().size(), 1u);
  for (const POINT& centre : centres) {
    // Halving whole pixels can round a window's centre and the screen's differently, hence the
    // tolerance of one.
    EXPECT_NEAR(centre.x, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR(centre.y, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  }
}

// ConnectAndQuery is left out on purpose. The gated members must do nothing and say nothing, so
// the caption set here has to survive all three calls.
TEST_F(ReportMembers, GatedMembersWaitForADataSource) {
  const std::string out = folder_ + "/out.pdf";
  SetCaption(control_, "unchanged");
  control_->PrintReport(Arg(small_));
  control_->PrintReportEx(Arg(small_), 0, 0);
  control_->ExportFile(Arg(small_), Arg(out), Arg("PDF"), 0);
  EXPECT_EQ(CaptionOf(control_), "unchanged");
  EXPECT_TRUE(windows_.empty());
  EXPECT_TRUE(Printed().empty());
  EXPECT_FALSE(std::filesystem::exists(out));
  // The export members and the designer need no data source.
  control_->ExportPDF(Arg(small_), Arg(out));
  EXPECT_EQ(ReadFile(out).compare(0, 5, "%PDF-"), 0);
  control_->DesignReport(Arg(small_));
  // Nothing was recorded before this point, so the single entry also shows that ExportPDF opened
  // no window.
  EXPECT_EQ(WindowClasses(), std::vector<std::string>{vcl::kReportDesignerClass});
  EXPECT_EQ(CaptionOf(control_), "T");
}

TEST_F(ReportMembers, ExportFileChoosesTheFilterByType) {
  ConnectAndQuery();
  // Type names match in any case, as "pdf" and "Html" show. An unknown or empty type is reported
  // in Caption with the type appended, while a successful export leaves the caption alone.
  const struct {
    const char* type;
    const char* file;
    std::string magic;  // empty: nothing written
    std::string caption;
  } cases[] = {
      {"pdf", "a.pdf", "%PDF-", "before"},
      {"Html", "a.html", "<!DOCTYPE", "before"},
      {"jpeg", "a.jpg", "\xFF\xD8", "before"},
      {"xml", "a.xml", "<?xml", "before"},
      {"DOC", "a.doc", "", "不支持的导出格式：DOC"},
      {"", "a.none", "", "不支持的导出格式："},
  };
  for (const auto& c : cases) {
    SetCaption(control_, "before");
    // Each case writes to a file name of its own, so a file left by an earlier case cannot pass
    // for this one's output.
    std::string out = folder_ + "/" + c.file;
    ASSERT_EQ(control_->ExportFile(Arg(small_), Arg(out), Arg(c.type), 0), S_OK);
    EXPECT_EQ(CaptionOf(control_), c.caption) << c.type;
    if (c.magic.empty()) EXPECT_FALSE(std::filesystem::exists(out)) << c.type;
    else EXPECT_EQ(ReadFile(out).compare(0, c.magic.size(), c.magic), 0) << c.type;
    // Checked for unsupported types too: the RTF filter has the new name even when no file was
    // written.
    EXPECT_EQ(FrmMain->RTFExport->FileName, out) << "every filter is given the name";
  }
  EXPECT_TRUE(windows_.empty()) << "bExportSet 0 shows no dialog";
}

TEST_F(ReportMembers, ExportSetShowsTheFiltersDialogAndEveryExportTurnsItOnAgain) {
  ConnectAndQuery();
  // The posted OK is queued ahead of the hook's close, so the filter's dialog is confirmed and not
  // cancelled.
  answer_ = [](HWND window, const Window&) { PostMessageA(window, WM_COMMAND, IDOK, 0); };
  ASSERT_EQ(control_->ExportFile(Arg(small_), Arg(folder_ + "/s.pdf"), Arg("PDF"), 1), S_OK);
  ASSERT_EQ(windows_.size(), 1u);
  EXPECT_EQ(windows_[0].title, "导出 PDF");
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/s.pdf"));

  // With the option off, even a last argument of 1 shows no dialog. The export then turns the
  // option on again, so a host that wants no dialog has to switch it off before each export.
  control_->put_xlsShowDialog(VARIANT_FALSE);
  ASSERT_EQ(control_->ExportFile(Arg(small_), Arg(folder_ + "/s.xlsx"), Arg("XLS"), 1), S_OK);
  EXPECT_EQ(windows_.size(), 1u) << "the host turned the Excel dialog off";
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/s.xlsx"));
  VARIANT_BOOL xls = VARIANT_FALSE, xml = VARIANT_FALSE;
  control_->get_xlsShowDialog(&xls);
  EXPECT_EQ(xls, VARIANT_TRUE);
  control_->put_xmlShowDialog(VARIANT_FALSE);
  control_->ExportXML(Arg(small_), Arg(folder_ + "/s.xml"));
  control_->get_xmlShowDialog(&xml);
  EXPECT_EQ(xml, VARIANT_TRUE);
}

TEST_F(ReportMembers, AFailedExportKeepsTheFileThatWasThere) {
  const std::string out = folder_ + "/kept.pdf";
  // Stands in for an earlier export; any write to the target would change these bytes.
  WriteFile(out, "a good report");
  // Well-formed but without a page, so it fails for having no content, whereas broken.xml below
  // fails as a template.
  WriteFile(folder_ + "/empty.xml", "<report/>");
  ASSERT_EQ(control_->ExportPDF(Arg(folder_ + "/empty.xml"), Arg(out)), S_OK);
  EXPECT_EQ(CaptionOf(control_), "报表没有内容");
  EXPECT_EQ(ReadFile(out), "a good report");
  WriteFile(folder_ + "/broken.xml", "<report><page>");
  SetCaption(control_, "before");
  control_->ExportPDF(Arg(folder_ + "/broken.xml"), Arg(out));
  EXPECT_EQ(CaptionOf(control_), "报表模板格式错误");
  // An export that fails must not leave a temporary file beside its target either.
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ReportMembers, OptionPropertiesReachTheFiltersAndTheReport) {
  using Get = HRESULT (IPrentolo::*)(VARIANT_BOOL*);
  using Put = HRESULT (IPrentolo::*)(VARIANT_BOOL);
  const struct {
    const char* name;
    Get get;
    Put put;
    // Reads the field in the form directly, so a getter and setter that agree with each other but
    // miss the filter are caught. It dereferences FrmMain and so has to run before FreeReport.
    std::function<bool()> target;
  } options[] = {
      {"xlsExportStyles", &IPrentolo::get_xlsExportStyles, &IPrentolo::put_xlsExportStyles,
       [] { return FrmMain->XLSExport->ExportStyles; }},
      {"xlsExportPictures", &IPrentolo::get_xlsExportPictures, &IPrentolo::put_xlsExportPictures,
       [] { return FrmMain->XLSExport->ExportPictures; }},
      {"xlsMergeCells", &IPrentolo::get_xlsMergeCells, &IPrentolo::put_xlsMergeCells,
       [] { return FrmMain->XLSExport->MergeCells; }},
      {"xlsWysiwyg", &IPrentolo::get_xlsWysiwyg, &IPrentolo::put_xlsWysiwyg, [] { return FrmMain->XLSExport->Wysiwyg; }},
      {"xlsShowDialog", &IPrentolo::get_xlsShowDialog, &IPrentolo::put_xlsShowDialog,
       [] { return FrmMain->XLSExport->ShowDialog; }},
      {"xlsShowProgress", &IPrentolo::get_xlsShowProgress, &IPrentolo::put_xlsShowProgress,
       [] { return FrmMain->XLSExport->ShowProgress; }},
      {"xlsOpenExcelAfterExport", &IPrentolo::get_xlsOpenExcelAfterExport, &IPrentolo::put_xlsOpenExcelAfterExport,
       [] { return FrmMain->XLSExport->OpenExcelAfterExport; }},
      {"xmlExportStyles", &IPrentolo::get_xmlExportStyles, &IPrentolo::put_xmlExportStyles,
       [] { return FrmMain->XMLExport->ExportStyles; }},
      {"xmlWysiwyg", &IPrentolo::get_xmlWysiwyg, &IPrentolo::put_xmlWysiwyg, [] { return FrmMain->XMLExport->Wysiwyg; }},
      {"xmlExportPageBreaks", &IPrentolo::get_xmlExportPageBreaks, &IPrentolo::put_xmlExportPageBreaks,
       [] { return FrmMain->XMLExport->ExportPageBreaks; }},
      {"xmlShowProgress", &IPrentolo::get_xmlShowProgress, &IPrentolo::put_xmlShowProgress,
       [] { return FrmMain->XMLExport->ShowProgress; }},
      {"xmlOpenExcelAfterExport", &IPrentolo::get_xmlOpenExcelAfterExport, &IPrentolo::put_xmlOpenExcelAfterExport,
       [] { return FrmMain->XMLExport->OpenExcelAfterExport; }},
      {"xmlShowDialog", &IPrentolo::get_xmlShowDialog, &IPrentolo::put_xmlShowDialog,
       [] { return FrmMain->XMLExport->ShowDialog; }},
      {"PrintOptionShowDialog", &IPrentolo::get_PrintOptionShowDialog, &IPrentolo::put_PrintOptionShowDialog,
       [] { return FrmMain->Report->PrintOptions.ShowDialog; }},
      {"PrintOptionCollate", &IPrentolo::get_PrintOptionCollate, &IPrentolo::put_PrintOptionCollate,
       [] { return FrmMain->Report->PrintOptions.Collate; }},
  };
  for (const auto& o : options) {
    // Off, on, off makes the option change in both directions whatever it started as.
    for (VARIANT_BOOL value : {VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE}) {
      ASSERT_EQ((control_->*o.put)(value), S_OK) << o.name;
      // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that leaves the value
      // untouched fails the comparison.
      VARIANT_BOOL read = 1;
      ASSERT_EQ((control_->*o.get)(&read), S_OK) << o.name;
      EXPECT_EQ(read, value) << o.name;
      EXPECT_EQ(o.target(), value != VARIANT_FALSE) << o.name;
    }
  }
  control_->put_PrintOptionPrinter(Arg("前台打印机"));
  control_->put_PrintOptionPageNumbers(Arg("1,3-5"));
  control_->put_PrintOptionCopies(3);
  EXPECT_EQ(FrmMain->Report->PrintOptions.Printer, "前台打印机");
  EXPECT_EQ(FrmMain->Report->PrintOptions.PageNumbers, "1,3-5");
  LONG copies = 0;
  control_->get_PrintOptionCopies(&copies);
  EXPECT_EQ(copies, 3);

  // Without the form an option is the caller's failure, and Caption says why.
  control_->FreeReport();
  VARIANT_BOOL read = 0;
  EXPECT_EQ(control_->get_xlsWysiwyg(&read), E_UNEXPECTED);
  EXPECT_EQ(CaptionOf(control_), texts::kNoHostForm);
  EXPECT_EQ(control_->put_PrintOptionCopies(1), E_UNEXPECTED);
  // The caption already holds the missing-form text from the calls above, so it is replaced to
  // show that ExportPDF writes it again. Unlike the options, the export returns S_OK and reports
  // the failure through Caption alone.
  SetCaption(control_, "x");
  EXPECT_EQ(control_->ExportPDF(Arg(small_), Arg(folder_ + "/n.pdf")), S_OK);
  EXPECT_EQ(CaptionOf(control_), texts::kNoHostForm);
}

TEST_F(ReportMembers, ReportNameLoadsOrSaysWhatFailed) {
  ASSERT_EQ(control_->put_ReportName(Arg(small_)), S_OK);
  EXPECT_EQ(CaptionOf(control_), "T");
  EXPECT_EQ(ReportName(), small_);
  WriteFile(folder_ + "/broken.xml", "not xml");
  // A template that exists but cannot be read fails the call, while a missing file gives S_OK and
  // a caption. In both cases the last good name stays.
  EXPECT_EQ(control_->put_ReportName(Arg(folder_ + "/broken.xml")), E_UNEXPECTED) << "options catch no errors";
  EXPECT_EQ(ReportName(), small_);
}

TEST_F(ReportMembers, DesignWithoutConnectionStartsANewTemplateAtThePath) {
  SetCaption(control_, "before");
  control_->DesignReportNOConnect(Arg(folder_ + "/new.xml"));
  EXPECT_EQ(CaptionOf(control_), "请先执行:InitialNoConnect");
  EXPECT_TRUE(windows_.empty());

  control_->InitialNoConnect();
  // The loaded template is what the designer will start from when the path it is given has no file
  // yet.
  control_->put_ReportName(Arg(small_));
  LRESULT saved = FALSE;
  // Saves from inside the open designer, since the hook closes it as soon as this answer returns.
  answer_ = [&](HWND window, const Window&) { saved = SendMessageA(window, vcl::WM_REPORT_SAVE, 0, 0); };
  SetCaption(control_, "before");
  ASSERT_EQ(control_->DesignReportNOConnect(Arg(folder_ + "/new.xml")), S_OK);
  EXPECT_EQ(CaptionOf(control_), "before");
  ASSERT_EQ(windows_.size(), 1u);
  EXPECT_EQ(windows_[0].className, vcl::kReportDesignerClass);
  EXPECT_NE(windows_[0].title.find("new.xml"), std::string::npos) << windows_[0].title;
  EXPECT_TRUE(saved);
  // The heading comes from the small template, so the design was carried over and written to the
  // new path.
  EXPECT_NE(ReadFile(folder_ + "/new.xml").find("节目单"), std::string::npos) << "saved where the host said";
}

// A host may call the control from the message loop of a report window: the window's form must
// not be freed under it.
TEST_F(ReportMembers, TheFormOutlivesItsOpenReportWindow) {
  ConnectAndQuery();
  std::vector<std::string> captions;
  // Each of these calls would free or replace the form while PrintReport is still using it, so
  // each must refuse and say the report is busy.
  answer_ = [&](HWND, const Window&) {
    control_->FreeReport();
    captions.push_back(CaptionOf(control_));
    control_->CloseADOConnect();
    captions.push_back(CaptionOf(control_));
    control_->InitialNoConnect();
    captions.push_back(CaptionOf(control_));
  };
  // Compared after the call to show that it is the same form, not one freed and made anew.
  TFrmMain* form = FrmMain;
  ASSERT_EQ(control_->PrintReport(Arg(small_)), S_OK);
  EXPECT_EQ(captions, std::vector<std::string>(3, texts::kReportBusy));
  EXPECT_EQ(FrmMain, form);
  // The last caption written inside the window was the busy text, so "T" shows that PrintReport
  // went on to finish after the window closed.
  EXPECT_EQ(CaptionOf(control_), "T");
  answer_ = nullptr;
  control_->FreeReport();
  EXPECT_EQ(FrmMain, nullptr) << "freed once the window is closed";
}

}  // namespace
