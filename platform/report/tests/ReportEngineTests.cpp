/*
 * Runs the report engine from template to result: a small template is filled from a nine-row
 * SQLite table, and the tests look at the prepared pages, the exported files, the printed PDFs and
 * the pixels of rendered pages. The fixture gives each test a new folder, database and report, and
 * removes the folder afterwards. Windows are answered by a modal hook, which acts when the window
 * has started and posts the message that closes it; without that message the call under test would
 * not return. Printing is sent to a folder through an environment variable, which each such test
 * clears again.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "ADODB.hpp"
#include "ReportEngine.hpp"
#include "ReportWindows.hpp"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace {

// A file that cannot be opened gives an empty string, and several tests use that to show that no
// file was written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Covers both ways to name a field, with its dataset and without, plus [unknown], which matches no
// column. The heights matter to the page counts below: nine rows of 10 on a page of 60.
const char kTemplate[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page width="100" height="60" margin="5">
    <band kind="pageheader" height="8"><text left="0" top="0" width="90" height="6" bold="1">演出票务报表 第[Page#]页</text></band>
    <band kind="masterdata" height="10" dataset="数据集1">
      <text left="0" top="0" width="40" height="6">[数据集1."name"]</text>
      <text left="45" top="0" width="40" height="6" align="right">[price]</text>
      <line left="0" top="8" width="90" height="0"/>
    </band>
    <band kind="summary" height="8"><text left="0" top="0" width="90" height="6">[unknown]</text></band>
  </page>
</report>)";

// One filter of each format.
struct Filters {
  vcl::TRTFExport rtf{nullptr};
  vcl::TXLSExport xls{nullptr};
  vcl::TXMLExport xml{nullptr};
  vcl::TBMPExport bmp{nullptr};
  vcl::TJPEGExport jpeg{nullptr};
  vcl::TTIFFExport tiff{nullptr};
  vcl::TTXTExport txt{nullptr};
  vcl::THTMLExport html{nullptr};
  vcl::TPDFExport pdf{nullptr};
  // Points into this object, so the list is good only while the Filters lives.
  std::vector<vcl::TReportExportFilter*> All() { return {&rtf, &xls, &xml, &bmp, &jpeg, &tiff, &txt, &html, &pdf}; }
};

// The member order matters: the dataset is built on the query, and destruction runs backwards, so
// the report goes first and the connection outlives the query.
class ReportEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs an array it may change, not
    // a string literal.
    char pattern[] = "/tmp/report-engine-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::ofstream(folder_ + "/t.xml") << kTemplate;
    std::ofstream(folder_ + "/db.sqlite");  // an empty file is an empty database
    connection_.SetConnectionString("Provider=SQLite;Data Source=" + folder_ + "/db.sqlite");
    connection_.LoginPrompt = false;
    connection_.Open();
    vcl::TADOQuery setup(nullptr);
    setup.SetConnection(&connection_);
    setup.SQL.SetText("create table seats(name text, price integer)");
    setup.ExecSQL();
    // Gives "1排座位" at 10 up to "9排座位" at 90, so ordering by price keeps the rows in this order.
    for (int i = 1; i <= 9; ++i) {
      setup.SQL.SetText("insert into seats values('" + std::to_string(i) + "排座位', " + std::to_string(i * 10) + ")");
      setup.ExecSQL();
    }
    query_.SetConnection(&connection_);
    query_.SQL.SetText("select name, price from seats order by price");
    query_.Open();
    // Has to equal the dataset attribute in the template, since the band finds its rows by this
    // name.
    dataset_.UserName = "数据集1";
    report_.DataSets.push_back(&dataset_);
  }
  void TearDown() override {
    // The hook is not part of the fixture, and several tests capture their own locals in it by
    // reference. Left in place, it would reach into a finished test.
    winlayer::SetModalHook(nullptr);
    // The query closes before the connection it reads from, and both before their database file is
    // removed.
    query_.Close();
    connection_.Close();
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  std::string folder_;
  vcl::TADOConnection connection_{nullptr};
  vcl::TADOQuery query_{nullptr};
  vcl::TReportDataset dataset_{nullptr, &query_};
  vcl::TReport report_{nullptr};
};

}  // namespace

TEST_F(ReportEngine, PreparesRowsAcrossPagesWithFieldsAndPageNumbers) {
  ASSERT_TRUE(report_.LoadFromFile(folder_ + "/t.xml"));
  report_.PrepareReport();
  const auto& pages = report_.PreparedPages();
  // 60 mm page, 5 mm margins, 8 mm page header: four 10 mm rows fit on a page.
  ASSERT_EQ(pages.size(), 3u);
  // Objects follow the bands: the header text first, then name, price and line for each row. The
  // nine rows spread over the pages as 4 + 4 + 1.
  EXPECT_EQ(pages[0].objects[0].text, "演出票务报表 第1页");
  EXPECT_EQ(pages[2].objects[0].text, "演出票务报表 第3页");
  EXPECT_EQ(pages[0].objects[1].text, "1排座位");
  EXPECT_EQ(pages[0].objects[2].text, "10");
  // The first row starts below the top margin and the 8 mm header.
  EXPECT_EQ(pages[0].objects[1].top, 5 + 8);
  EXPECT_EQ(pages[2].objects.back().text, "[unknown]");  // unknown names stay visible
}

TEST_F(ReportEngine, MissingAndBrokenTemplates) {
  // With the second argument true a missing file is reported by the return value. Without it, the
  // same file throws.
  EXPECT_FALSE(report_.LoadFromFile(folder_ + "/none.xml", true));
  EXPECT_THROW(report_.LoadFromFile(folder_ + "/none.xml"), vcl::Exception);
  // Well-formed XML whose root is not a report, so it is the content that is refused and not the
  // syntax.
  std::ofstream(folder_ + "/bad.xml") << "<notareport/>";
  EXPECT_THROW(report_.LoadFromFile(folder_ + "/bad.xml"), vcl::Exception);
  // An external entity in a template is never fetched.
  std::ofstream(folder_ + "/xxe.xml") << "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><report><page>"
                                         "<band kind=\"title\"><text>&e;</text></band></page></report>";
  // The template itself is accepted. What counts is that the text it prepares holds nothing of the
  // file the entity names.
  ASSERT_NO_THROW(report_.LoadFromFile(folder_ + "/xxe.xml"));
  report_.PrepareReport();
  EXPECT_EQ(report_.PreparedPages()[0].objects[0].text.find("root:"), std::string::npos);
}

TEST_F(ReportEngine, TemplatesSurviveASaveAndLoad) {
  report_.LoadFromFile(folder_ + "/t.xml");
  report_.SaveToFile(folder_ + "/copy.xml");
  vcl::TReport again(nullptr);
  // The copy is a separate report, so it needs the dataset added before its band can find any
  // rows.
  again.DataSets.push_back(&dataset_);
  again.LoadFromFile(folder_ + "/copy.xml");
  report_.PrepareReport();
  again.PrepareReport();
  // Compares what the two templates produce, not their XML, so a different way of writing the same
  // template is no failure.
  ASSERT_EQ(again.PreparedPages().size(), report_.PreparedPages().size());
  EXPECT_EQ(again.PreparedPages()[1].objects[1].text, report_.PreparedPages()[1].objects[1].text);
}

// XML readers turn a raw line end into "\n" and one in an attribute into a space.
TEST_F(ReportEngine, LineEndsAndTabsSurviveASaveAndLoad) {
  // The line ends are written as character references, because those are the form a parser hands
  // on unchanged.
  report_.LoadFromText(R"(<report><page width="100" height="60" margin="5">
    <band kind="masterdata" height="10" dataset="数据集&#13;&#10;1">
      <text left="0" top="0" width="40" height="6" font="宋体&#9;A">第一行&#13;&#10;第二行&#9;&lt;&amp;&gt;"</text>
    </band></page></report>)");
  const vcl::TReportBand& band = report_.Pages().at(0).bands.at(0);
  // Checks the loaded text first. If this holds and a comparison below fails, the fault lies in
  // the save or the second load.
  ASSERT_EQ(band.objects.at(0).text, "第一行\r\n第二行\t<&>\"");
  vcl::TReport again(nullptr);
  again.LoadFromText(report_.SaveToText());
  const vcl::TReportBand& reloaded = again.Pages().at(0).bands.at(0);
  EXPECT_EQ(reloaded.dataset, band.dataset);
  EXPECT_EQ(reloaded.objects.at(0).font, band.objects.at(0).font);
  EXPECT_EQ(reloaded.objects.at(0).text, band.objects.at(0).text);
}

// A file is recognised by its opening bytes. The spreadsheet counts as "PK" because an xlsx file
// is a zip archive.
TEST_F(ReportEngine, EveryFilterWritesItsFormat) {
  report_.LoadFromFile(folder_ + "/t.xml");
  report_.PrepareReport();
  Filters f;
  struct Case {
    vcl::TReportExportFilter* filter;
    const char* name;
    std::string magic;
  } cases[] = {
      {&f.rtf, "r.rtf", "{\\rtf1"},  {&f.xls, "r.xlsx", "PK"},        {&f.xml, "r.xml", "<?xml"},
      {&f.bmp, "r.bmp", "BM"},       {&f.jpeg, "r.jpg", "\xFF\xD8"},  {&f.tiff, "r.tif", "II*"},
      {&f.txt, "r.txt", "  演出"},     {&f.html, "r.html", "<!DOCTYPE"}, {&f.pdf, "r.pdf", "%PDF"},
  };
  for (auto& c : cases) {
    // Writes straight away, without the options dialog.
    c.filter->ShowDialog = false;
    c.filter->FileName = folder_ + "/" + c.name;
    ASSERT_TRUE(report_.Export(c.filter)) << c.name;
    std::string bytes = ReadFile(folder_ + "/" + c.name);
    // Compares only as many bytes as the expected opening has, so the rest of the file is free to
    // vary.
    EXPECT_EQ(bytes.compare(0, c.magic.size(), c.magic), 0) << c.name;
  }
  // The images: one file per page.
  EXPECT_FALSE(ReadFile(folder_ + "/r_3.bmp").empty());
  // The report has three pages, so a fourth image would be one too many.
  EXPECT_TRUE(ReadFile(folder_ + "/r_4.bmp").empty());
  std::string text = ReadFile(folder_ + "/r.txt");
  // The ninth row stands on the last page, so finding it shows that the text did not stop early.
  // The form feed below marks a page break.
  EXPECT_NE(text.find("9排座位"), std::string::npos);
  EXPECT_NE(text.find('\f'), std::string::npos);
  EXPECT_NE(ReadFile(folder_ + "/r.xml").find("<RowBreak>"), std::string::npos);
  EXPECT_NE(ReadFile(folder_ + "/r.html").find("第2页"), std::string::npos);
  EXPECT_NE(ReadFile(folder_ + "/r.rtf").find("\\page"), std::string::npos);
}

TEST_F(ReportEngine, ExportDialogCanBeCancelled) {
  report_.LoadFromFile(folder_ + "/t.xml");
  vcl::TPDFExport pdf(nullptr);
  pdf.FileName = folder_ + "/d.pdf";
  std::string title;
  winlayer::SetModalHook([&](HWND window, winlayer::ModalEvent event) {
    // The hook is told of other events as well. Acting on the start alone keeps the cancel from
    // being posted more than once.
    if (event != winlayer::ModalEvent::Started) return;
    char text[64];
    GetWindowTextA(window, text, sizeof(text));
    title = text;
    // Posted and not sent, so the modal loop takes it up like a real click after the hook has
    // returned.
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  // The report was not prepared beforehand; Export does that itself before it asks.
  EXPECT_FALSE(report_.Export(&pdf));
  EXPECT_EQ(title, "导出 PDF");
  EXPECT_TRUE(ReadFile(folder_ + "/d.pdf").empty());
}

TEST_F(ReportEngine, PreviewPagesThroughAndCloses) {
  report_.LoadFromFile(folder_ + "/t.xml");
  LRESULT pages = 0, page = 0;
  winlayer::SetModalHook([&](HWND window, winlayer::ModalEvent event) {
    if (event != winlayer::ModalEvent::Started) return;
    pages = SendMessageA(window, vcl::WM_REPORT_GETPAGECOUNT, 0, 0);
    // Sent messages are handled at once, so the page can be read right after them. From page 0 the
    // three keys lead to 1, 2 and again 2.
    SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
    SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
    page = SendMessageA(window, vcl::WM_REPORT_GETPAGE, 0, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
  report_.ShowReport();
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(page, 2);  // stops at the last page
}

TEST_F(ReportEngine, PrintsSelectedPagesAndCopiesToTheConfiguredFolder) {
  // With the variable set, Print writes its PDF there and does not look for a printer. It is the
  // process's environment, so it is unset right after the print.
  setenv("WINLAYER_PRINT_FOLDER", (folder_ + "/printed").c_str(), 1);
  report_.LoadFromFile(folder_ + "/t.xml");
  report_.PrintOptions.ShowDialog = false;
  // Leaves out the middle page, so a print that ignored the selection would give 6 pages and not
  // 4.
  report_.PrintOptions.PageNumbers = "1,3";
  report_.PrintOptions.Copies = 2;
  report_.PrepareReport();
  EXPECT_TRUE(report_.Print());
  unsetenv("WINLAYER_PRINT_FOLDER");
  std::string listing;
  FILE* ls = popen(("ls " + folder_ + "/printed").c_str(), "r");
  char line[256];
  while (fgets(line, sizeof(line), ls)) listing += line;
  pclose(ls);
  EXPECT_NE(listing.find(".pdf"), std::string::npos);
  // This is the only print into the new folder, so the first name listed is the file.
  std::string pdf = ReadFile(folder_ + "/printed/" + listing.substr(0, listing.find('\n')));
  // Two copies of two pages.
  size_t count = 0;
  // The page tree's "/Type /Pages" begins with the same characters. Comparing one character more
  // leaves it out, so just the pages are counted.
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++count;
  }
  EXPECT_EQ(count, 4u);
}

TEST_F(ReportEngine, PrintDialogCancelPrintsNothing) {
  setenv("WINLAYER_PRINT_FOLDER", (folder_ + "/printed").c_str(), 1);
  report_.LoadFromFile(folder_ + "/t.xml");
  // The dialog option is left as it is, so this test relies on Print asking by default.
  winlayer::SetModalHook([](HWND window, winlayer::ModalEvent event) {
    if (event == winlayer::ModalEvent::Started) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(report_.Print());
  unsetenv("WINLAYER_PRINT_FOLDER");
  // ls fails when the pattern matches no file, so a non-zero status is the proof that nothing was
  // printed.
  EXPECT_NE(std::system(("ls " + folder_ + "/printed/*.pdf >/dev/null 2>&1").c_str()), 0);
}

// Dark pixels of the rectangle (in pixels) of a PNG.
int DarkPixels(const std::string& png, const std::string& folder, int x0, int y0, int x1, int y1) {
  std::string path = folder + "/count.png";
  std::ofstream(path, std::ios::binary) << png;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  // An unreadable image gives -1, which fails the checks for ink and those for no ink alike.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return -1;
  int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  int dark = 0;
  // The rectangle is cut to the image, so one reaching past the edge counts what is there.
  for (int y = y0; y < y1 && y < cairo_image_surface_get_height(image); ++y) {
    // Cairo's rows are stride bytes apart, which may be more than width times 4. Each pixel is a
    // 32-bit number with red, green and blue in its low 24 bits.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = x0; x < x1 && x < cairo_image_surface_get_width(image); ++x) {
      unsigned grey = ((row[x] >> 16 & 0xFF) + (row[x] >> 8 & 0xFF) + (row[x] & 0xFF)) / 3;
      // Adds one for each pixel darker than half grey. The pale edges of smoothed glyphs do not
      // count.
      dark += grey < 128;
    }
  }
  cairo_surface_destroy(image);
  return dark;
}

// The page header "演出票务报表 第1页" is drawn where the template puts it: ink in its box, none
// in the empty margin, and other Chinese characters give other ink (no blank or fixed boxes).
TEST_F(ReportEngine, RendersChineseTextIntoThePageImage) {
  report_.LoadFromFile(folder_ + "/t.xml");
  report_.PrepareReport();
  // 150 dpi: 5.9 pixels a millimetre. The header box: 5..95 mm across, 5..11 mm down.
  const double px = 150 / 25.4;
  // At 5.9 pixels a millimetre, the box runs from 29 to 561 across and from 29 to 64 down.
  auto box = [&](const std::string& png) {
    return DarkPixels(png, folder_, static_cast<int>(5 * px), static_cast<int>(5 * px), static_cast<int>(95 * px),
                      static_cast<int>(11 * px));
  };
  std::string png = vcl::RenderPageToPng(report_.PreparedPages()[0], 150);
  std::ofstream(folder_ + "/../report-engine-page1.png", std::ios::binary) << png;
  int header = box(png);
  EXPECT_GT(header, 400) << "the header's glyphs";
  // Stops at 4 mm, one short of the header box, so the smoothing of the glyphs cannot spill into
  // it.
  EXPECT_EQ(DarkPixels(png, folder_, 0, 0, static_cast<int>(100 * px), static_cast<int>(4 * px)), 0) << "top margin";

  // A copy, so the prepared page keeps its header and its image remains the one to compare with.
  vcl::TPreparedPage other = report_.PreparedPages()[0];
  other.objects[0].text = "座位价格清单 第1页";
  std::string otherPng = vcl::RenderPageToPng(other, 150);
  EXPECT_GT(box(otherPng), 400);
  EXPECT_NE(otherPng, png) << "different characters draw differently";
  // The counter-check: with the text gone the box is empty, so the ink counted above came from the
  // glyphs.
  other.objects[0].text = "";
  EXPECT_EQ(box(vcl::RenderPageToPng(other, 150)), 0) << "no text, no ink";
}

// Values a database hands over may hold characters XML 1.0 cannot carry at all (U+0001,
// U+000B, U+000C, U+001F) and bytes that are not UTF-8: the Excel XML file stays XML that an
// independent parser reads, and the HTML carries none of them either.
TEST_F(ReportEngine, ExportsOfControlCharactersStayReadable) {
  report_.LoadFromText("<report><page width=\"100\" height=\"60\" margin=\"5\"><band kind=\"title\" height=\"8\">"
                       "<text width=\"50\" height=\"6\">x</text></band></page></report>");
  report_.PrepareReport();
  std::vector<vcl::TPreparedPage> pages = report_.PreparedPages();
  // The literal is split because a hex escape takes all the hex digits that follow: "\x01B" would
  // be one escape and not a byte and a letter. The last three bytes are U+FFFF, valid UTF-8 that
  // XML still forbids.
  pages[0].objects[0].text = std::string("A\x01" "B\x0B" "C\x0C" "D\x1F" "E\xFF" "F\t<票>&\xEF\xBF\xBF");
  vcl::TXMLExport xml(nullptr);
  xml.FileName = folder_ + "/c.xml";
  // Written directly and not through Export, which would use the report's own pages and not the
  // changed copy.
  xml.Write(pages);
  vcl::THTMLExport html(nullptr);
  html.FileName = folder_ + "/c.html";
  html.Write(pages);
  // The parser prints the cell with its special characters escaped, so the answer is one line of
  // plain ASCII. Its error output is joined in, and a parse failure then shows up in the
  // comparison.
  FILE* parse = popen(("/usr/bin/python3 -c \"import sys, xml.dom.minidom as m\n"
                       "d = m.parse(sys.argv[1])\n"
                       "print(d.getElementsByTagName('Data')[0].firstChild.data.encode('unicode_escape').decode())\" '" +
                       folder_ + "/c.xml' 2>&1").c_str(),
                      "r");
  char line[512] = {};
  std::string cell = fgets(line, sizeof(line), parse) ? line : "";
  pclose(parse);
  // Each forbidden character or stray byte has become U+FFFD, while the tab, the Chinese character
  // and the markup characters come back unchanged.
  EXPECT_EQ(cell, "A\\ufffdB\\ufffdC\\ufffdD\\ufffdE\\ufffdF\\t<\\u7968>&\\ufffd\n");
  std::string page = ReadFile(folder_ + "/c.html");
  // Strict decoding raises an error at the first invalid byte, and the program then ends with a
  // non-zero status.
  int strict = std::system(("/usr/bin/python3 -c \"import sys; open(sys.argv[1], encoding='utf-8', errors='strict').read()\" '" +
                            folder_ + "/c.html'").c_str());
  EXPECT_EQ(strict, 0) << "the HTML is UTF-8 throughout";
  for (char c : page) {
    unsigned char u = static_cast<unsigned char>(c);
    EXPECT_FALSE(u < 0x20 && u != '\n' && u != '\r' && u != '\t') << "control byte " << int(u) << " in the HTML";
  }
  EXPECT_NE(page.find("A\xEF\xBF\xBD" "B"), std::string::npos);
}

// Lengths are bounded when a template loads, so no position far off the paper makes a huge
// export; a value past the bounds is an error that names it. Positions left of the margin still
// export.
TEST_F(ReportEngine, TemplateLengthsAreBoundedWhenTheyLoad) {
  auto templateWith = [](const std::string& page, const std::string& object) {
    return "<report><page " + page + "><band kind=\"title\" height=\"8\"><text " + object +
           " width=\"40\" height=\"6\">[Line#]行</text></band></page></report>";
  };
  // Each case has one bad value, in the page or in the text object, and the words the error has to
  // contain.
  const struct {
    std::string page;
    std::string object;
    std::string named;
  } refused[] = {
      {"", "left=\"1e8\"", "left=\"1e8\""},
      {"", "top=\"-5000\"", "top=\"-5000\""},
      {"", "left=\"nan\"", "left=\"nan\""},
      {"", "size=\"inf\"", "size=\"inf\""},
      {"width=\"0\"", "", "width=\"0\""},
      {"height=\"99999\"", "", "height=\"99999\""},
  };
  for (const auto& c : refused) {
    try {
      report_.LoadFromText(templateWith(c.page, c.object));
      // Reached only when the load did not throw.
      ADD_FAILURE() << c.object << c.page << " loaded";
    } catch (const vcl::Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
  // Loads into the same report that refused the cases above. With the margin of 5, the text starts
  // 25 mm left of the paper.
  report_.LoadFromText(templateWith("width=\"100\" height=\"60\" margin=\"5\"", "left=\"-30\""));
  report_.PrepareReport();
  vcl::TTXTExport txt(nullptr);
  txt.ShowDialog = false;
  txt.FileName = folder_ + "/left.txt";
  ASSERT_TRUE(report_.Export(&txt));
  // Four bytes are the digit and one Chinese character of three bytes in UTF-8. The negative
  // position has not cut the start of the line.
  EXPECT_EQ(ReadFile(folder_ + "/left.txt").substr(0, 4), "0行");
}

TEST_F(ReportEngine, AFailedExportLeavesNoFileAndKeepsTheOldOne) {
  report_.LoadFromFile(folder_ + "/t.xml");
  report_.PrepareReport();
  Filters f;
  // A folder cannot be replaced by a file of the same name, which makes the export fail at its
  // target.
  std::system(("mkdir -p '" + folder_ + "/in the way'").c_str());
  for (auto* filter : f.All()) {
    filter->ShowDialog = false;
    // A folder where the file should go, and a folder that is not there.
    for (const std::string& target : {folder_ + "/in the way", folder_ + "/missing/r.out"}) {
      filter->FileName = target;
      EXPECT_THROW(report_.Export(filter), vcl::Exception) << filter->FormatName() << " " << target;
    }
  }
  f.pdf.FileName = folder_ + "/good.pdf";
  std::ofstream(f.pdf.FileName) << "good";
  // An empty list of pages is an error for the filter, which gives a failure with a target that
  // could be written.
  EXPECT_THROW(f.pdf.Write({}), vcl::Exception) << "no pages";
  EXPECT_EQ(ReadFile(f.pdf.FileName), "good") << "the old file stays when the new one fails";
  std::string listing;
  FILE* ls = popen(("ls -A '" + folder_ + "'").c_str(), "r");
  char line[256];
  while (fgets(line, sizeof(line), ls)) listing += line;
  pclose(ls);
  // The failed exports leave no temporary file behind, and the missing folder was not created on
  // the way.
  EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("missing"), std::string::npos);
}

TEST_F(ReportEngine, AlignmentsOtherThanTheThreeAreLeft) {
  // The first alignment tries to carry a style of its own into the HTML; the second is a valid one
  // and has to pass through.
  std::ofstream(folder_ + "/a.xml") << "<report><page><band kind=\"title\" height=\"8\">"
                                       "<text width=\"50\" height=\"6\" align=\"left;background:url(x)\">x</text>"
                                       "<text width=\"50\" height=\"6\" align=\"right\">y</text></band></page></report>";
  report_.LoadFromFile(folder_ + "/a.xml");
  report_.PrepareReport();
  vcl::THTMLExport html(nullptr);
  html.ShowDialog = false;
  html.FileName = folder_ + "/a.html";
  report_.Export(&html);
  std::string page = ReadFile(folder_ + "/a.html");
  EXPECT_EQ(page.find("background"), std::string::npos);
  EXPECT_NE(page.find("text-align:right"), std::string::npos);
  // The unknown value is replaced when the template loads, so saving writes "left" and not the
  // original text.
  EXPECT_NE(report_.SaveToText().find("align=\"left\""), std::string::npos);
}

TEST_F(ReportEngine, EveryPrintIsAFileOfItsOwn) {
  // Neither "new" nor "printed" exists yet, so the first print has to create both levels.
  setenv("WINLAYER_PRINT_FOLDER", (folder_ + "/new/printed").c_str(), 1);
  report_.LoadFromFile(folder_ + "/t.xml");
  report_.PrintOptions.ShowDialog = false;
  // Nothing is prepared beforehand. The first print prepares the pages, and the second uses the
  // same ones.
  EXPECT_TRUE(report_.Print());
  EXPECT_TRUE(report_.Print());
  unsetenv("WINLAYER_PRINT_FOLDER");
  int files = 0;
  FILE* ls = popen(("ls '" + folder_ + "/new/printed'").c_str(), "r");
  char line[256];
  while (fgets(line, sizeof(line), ls)) ++files;
  pclose(ls);
  EXPECT_EQ(files, 2) << "two prints within a second, into a folder made for them";
}

// What a person sees: the preview draws the current page, the designer the bands with their
// expressions as written.
TEST_F(ReportEngine, PreviewAndDesignerShowThePage) {
  report_.LoadFromFile(folder_ + "/t.xml");
  std::vector<std::string> shots;
  // Called for both windows in turn. The number of shots so far names the file, so the preview
  // becomes shot0 and the designer shot1.
  winlayer::SetModalHook([&](HWND window, winlayer::ModalEvent event) {
    if (event != winlayer::ModalEvent::Started) return;
    std::string shot = folder_ + "/shot" + std::to_string(shots.size()) + ".png";
    // Taken before the close is posted, while the window and its controls are still there.
    EXPECT_TRUE(winlayer::WindowToPng(window, shot));
    shots.push_back(shot);
    PostMessageA(window, WM_CLOSE, 0, 0);
  });
  report_.ShowReport();
  report_.DesignReport();
  ASSERT_EQ(shots.size(), 2u);
  for (const auto& shot : shots) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << shot;
    int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    long white = 0, dark = 0;
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; x < width; ++x) {
        unsigned grey = ((row[x] >> 16 & 0xFF) + (row[x] >> 8 & 0xFF) + (row[x] & 0xFF)) / 3;
        // Pure white stands for the paper, since the desk around it is grey. Dark means well below
        // half grey, so neither the desk nor the designer's pale names and lines count as text.
        white += grey == 255;
        dark += grey < 64;
      }
    }
    cairo_surface_destroy(image);
    // At least a tenth of the window has to be paper: for an image of 800 by 600, more than 48,000
    // pixels.
    EXPECT_GT(white, width * height / 10) << shot << ": the paper";
    EXPECT_GT(dark, 500) << shot << ": the text";
  }
}
