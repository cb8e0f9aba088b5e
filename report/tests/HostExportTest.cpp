// The repository's sales template over a few hundred rows of Chinese titles, exported by the
// command-line host through the registered library to all nine formats and printed, each result
// opened with a reader of its own: poppler for PDF, ImageMagick for the images, openpyxl for the
// workbook, libxml2 for the Excel XML and the HTML, unrtf for the RTF.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "ReportTestSupport.h"
#include "ado/Engine.h"

namespace {

using report_test::CommandOutput;
using report_test::ReadFile;
using report_test::WithoutBlanks;

// The template's total line is checked as a fixed text containing 300, so changing this number
// means changing that text in ExpectEveryRow too.
const int kRows = 300;

// Odd ids get one play and even ids the other. The characters around the number make a title
// unique in a search: 第1场 is not found within 第21场 or 第12场, so a missing row cannot hide behind a
// longer number.
std::string Title(int id) { return std::string(id % 2 ? "茶馆" : "雷雨") + "第" + std::to_string(id) + "场"; }

// The rows the text of an export holds, judged by their titles; every other expected text too.
void ExpectEveryRow(const std::string& text, const std::string& format) {
  // Blanks are removed first, so a title that a reader splits with spaces or line breaks is still
  // found.
  std::string bare = WithoutBlanks(text);
  int missing = 0;
  for (int id = 1; id <= kRows; ++id) {
    // The && order matters: missing goes up for each title not found, but only the first three are
    // reported one by one. An empty export then gives three messages and a total, not 300.
    if (bare.find(Title(id)) == std::string::npos && ++missing <= 3) ADD_FAILURE() << format << ": no " << Title(id);
  }
  EXPECT_EQ(missing, 0) << format;
  for (const char* expected : {"演出售票报表", "北京人民艺术剧院", "共300场演出"})
    EXPECT_NE(bare.find(expected), std::string::npos) << format << ": no " << expected;
}

std::string XPathTexts(xmlDoc* doc, const char* path) {
  xmlXPathContext* context = xmlXPathNewContext(doc);
  // XPath 1.0 has no default namespace, so elements of the Excel XML can be named only through a
  // registered prefix. The HTML paths do not use it.
  xmlXPathRegisterNs(context, BAD_CAST "ss", BAD_CAST "urn:schemas-microsoft-com:office:spreadsheet");
  xmlXPathObject* found = xmlXPathEvalExpression(BAD_CAST path, context);
  std::string texts;
  // An evaluation that fails gives null, and one without matches may have no node set; both end as
  // an empty string.
  if (found && found->nodesetval) {
    for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
      xmlChar* content = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
      texts += reinterpret_cast<const char*>(content);
      // Each node adds at least this line break, so even a match without any text makes the result
      // non-empty.
      texts += "\n";
      xmlFree(content);
    }
  }
  xmlXPathFreeObject(found);
  xmlXPathFreeContext(context);
  return texts;
}

struct GreyImage {
  int width = 0, height = 0;
  std::string pixels;
  // Points outside the image count as blank, which lets InkCoveredBy look at neighbours beyond the
  // edge. The cast matters where char is signed: white, 255, would otherwise read as -1 and pass
  // for ink.
  bool Ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && static_cast<unsigned char>(pixels[y * width + x]) < 128;
  }
};

// A binary PGM (P5, 8 bits) as ImageMagick and poppler write it.
GreyImage ReadPgm(const std::string& bytes) {
  GreyImage image;
  std::istringstream in(bytes);
  std::string magic;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
  // pixels that happen to have the value of a blank.
  in.get();
  // Another format gives an image of width 0, which the callers' size assertions then reject.
  if (magic != "P5" || maximum != 255) return {};
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  in.read(&image.pixels[0], static_cast<std::streamsize>(image.pixels.size()));
  return image;
}

// The share of a's ink that b has within a pixel: two renderings of the same glyphs agree
// almost everywhere, a glyph drawn as a box or left out does not.
double InkCoveredBy(const GreyImage& a, const GreyImage& b) {
  long ink = 0, covered = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!a.Ink(x, y)) continue;
      ++ink;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = b.Ink(x + dx, y + dy);
      covered += near;
    }
  }
  // The share is one-sided: extra ink in b goes unnoticed, so callers compare in both directions.
  // A blank a gives 0, not a full match, so an empty page cannot pass.
  return ink ? static_cast<double>(covered) / ink : 0;
}

class HostExports : public report_test::TempWorld {
 protected:
  void SetUp() override {
    TempWorld::SetUp();
    int code = -1;
    // Registers the library first, because the host finds the control by its ProgID. /s keeps
    // regsvr32 from showing a message box.
    CommandOutput(std::string(REGSVR32_PROGRAM) + " /s " + PRENTOLO_LIBRARY, &code);
    ASSERT_EQ(code, 0);
    auto session = ado::OpenSession(SqliteConnectionString());
    session->Execute("create table sales(id integer primary key, title text, venue text, seats integer, price real)",
                     {}, 30);
    // One transaction around the 300 inserts spares a commit for each row. Row 1, for example,
    // gets 101 seats and a price of 81.5.
    session->Execute("begin", {}, 30);
    for (int id = 1; id <= kRows; ++id) {
      session->Execute("insert into sales values(?, ?, '北京人民艺术剧院', ?, ?)",
                       {ado::Value::Integer(id), ado::Value::Text(Title(id)), ado::Value::Integer(100 + id),
                        ado::Value::Real(80.5 + id)},
                       30);
    }
    session->Execute("commit", {}, 30);
  }

  // Runs the host over the lines after connecting and adding the sales query.
  std::string Host(const std::string& lines, int* exitCode) {
    // The opening lines leave a connected control named ctl with the sales query attached, so a
    // test adds only its own commands. The host exits with the number of failed commands, so 0
    // means that these lines worked as well.
    std::string script = "new ctl PrentoloControl.Prentolo\n"
                         "call ctl.AddConnectionStr \"" + SqliteConnectionString() + "\"\n"
                         "call ctl.AddSqlCommand \"select id, title, venue, seats, price from sales order by id\"\n" +
                         lines;
    report_test::WriteFile(folder_ + "/script.txt", script);
    return CommandOutput(std::string(PRENTOLO_HOST_PROGRAM) + " " + folder_ + "/script.txt", exitCode, true);
  }

  int PdfPages(const std::string& pdf) {
    std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:", and atoi passes over the blanks before the number.
    // Without that line the result is -1, which no page count matches.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }

  std::string Out(const std::string& name) const { return folder_ + "/" + name; }
};

TEST_F(HostExports, NineFormatsHoldEveryRowAndTheChineseText) {
  const std::string templ = PRENTOLO_TEMPLATES "/ShowSales.xml";
  std::string lines;
  // These eight members take the same two arguments, template and output path. The ninth format,
  // TIFF, goes through ExportFile below with its name as a text.
  for (const auto& [member, file] : std::vector<std::pair<std::string, std::string>>{
           {"ExportPDF", "r.pdf"}, {"ExportRTF", "r.rtf"}, {"ExportXLS", "r.xlsx"}, {"ExportXML", "r.xml"},
           {"ExportBMP", "r.bmp"}, {"ExportJPEG", "r.jpg"}, {"ExportTXT", "r.txt"}, {"ExportHTML", "r.html"}}) {
    lines += "call ctl." + member + " \"" + templ + "\" \"" + Out(file) + "\"\n";
  }
  lines += "call ctl.ExportFile \"" + templ + "\" \"" + Out("r.tiff") + "\" \"tiff\" 0\n";
  lines += "get ctl.Caption\n";
  int code = -1;
  std::string output = Host(lines, &code);
  ASSERT_EQ(code, 0) << output;
  // Caption still shows the text set by AddSqlCommand, so none of the nine exports has put an
  // error there.
  EXPECT_NE(output.find("ctl.Caption = 增加数据集成功！"), std::string::npos) << "a good export leaves Caption\n"
                                                                        << output;

  const int pages = PdfPages(Out("r.pdf"));
  ASSERT_GE(pages, 2) << "a few hundred rows take several pages";
  ExpectEveryRow(CommandOutput("pdftotext '" + Out("r.pdf") + "' -"), "PDF");

  std::string text = ReadFile(Out("r.txt"));
  ExpectEveryRow(text, "TXT");
  // A form feed stands between pages and not after the last one, so three pages would give two of
  // them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), pages - 1) << "one page break between pages";

  std::string rtfAsHtml = CommandOutput("unrtf --html '" + Out("r.rtf") + "'");
  xmlDoc* rtf = htmlReadMemory(rtfAsHtml.data(), static_cast<int>(rtfAsHtml.size()), "rtf.html", "UTF-8",
                               HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  ASSERT_NE(rtf, nullptr);
  ExpectEveryRow(XPathTexts(rtf, "//body"), "RTF");
  xmlFreeDoc(rtf);

  // Prints each row's non-empty cells on one line, as openpyxl reads them from the active sheet.
  // The blanks that join them vanish again in ExpectEveryRow.
  std::string cells = CommandOutput("/usr/bin/python3 -c \"import openpyxl,sys\n"
                                    "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                                    "  print(' '.join(str(v) for v in row if v is not None))\" '" +
                                    Out("r.xlsx") + "'");
  ExpectEveryRow(cells, "XLSX");

  xmlDoc* xml = xmlReadFile(Out("r.xml").c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(xml, nullptr);
  ExpectEveryRow(XPathTexts(xml, "//ss:Worksheet/ss:Table/ss:Row/ss:Cell/ss:Data"), "Excel XML");
  // local-name() finds the breaks whatever namespace they are in. As pages is at least 2 here,
  // there has to be at least one.
  EXPECT_EQ(XPathTexts(xml, "//*[local-name()='RowBreak']").empty(), pages == 1) << "page breaks are kept";
  xmlFreeDoc(xml);

  xmlDoc* html = htmlReadFile(Out("r.html").c_str(), nullptr, HTML_PARSE_NONET | HTML_PARSE_NOERROR);
  ASSERT_NE(html, nullptr);
  ExpectEveryRow(XPathTexts(html, "//body"), "HTML");
  xmlFreeDoc(html);

  // The images: one file per page for BMP and JPEG, one frame per page in the TIFF, A4 at 96 dpi.
  for (const char* base : {"r.bmp", "r.jpg"}) {
    // Goes one past the last page to check that no further file was written. Page 1 keeps the
    // plain name, and later ones get a number before the dot: r.bmp, r_2.bmp, r_3.bmp.
    for (int page = 1; page <= pages + 1; ++page) {
      std::string name = std::string(base);
      if (page > 1) name.insert(name.find('.'), "_" + std::to_string(page));
      std::string format = CommandOutput("identify -format '%m %w %h' '" + Out(name) + "'");
      // The part up to the first blank is the format name, which differs between the two files, so
      // only the size is compared. A4 is 210 by 297 mm: 210 / 25.4 * 96 gives 793.7 and 297 / 25.4
      // * 96 gives 1122.5, rounded to 794 and 1123.
      if (page <= pages) EXPECT_EQ(format.substr(format.find(' ') + 1), "794 1123") << name << ": " << format;
      else EXPECT_FALSE(std::filesystem::exists(Out(name))) << name;
    }
  }
  std::string frames = CommandOutput("identify -format '%m %w %h\\n' '" + Out("r.tiff") + "'");
  EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), pages) << frames;
  EXPECT_EQ(frames.substr(0, frames.find('\n')), "TIFF 794 1123");

  // Page 1 of each image against poppler's own rendering of the PDF's page 1: the same glyphs.
  GreyImage reference = ReadPgm(CommandOutput("pdftoppm -r 96 -gray -f 1 -l 1 '" + Out("r.pdf") + "'"));
  ASSERT_EQ(reference.width, 794);
  for (const char* image : {"r.bmp", "r.jpg", "r.tiff[0]"}) {
    // Grey at 8 bits gives the P5 form with maximum 255 that ReadPgm accepts. For the TIFF, [0]
    // picks the first frame.
    GreyImage page = ReadPgm(CommandOutput("/usr/bin/convert '" + Out(image) + "' -colorspace Gray -depth 8 pgm:-"));
    ASSERT_EQ(page.width, reference.width) << image;
    ASSERT_EQ(page.height, reference.height) << image;
    // The first check catches ink that the PDF does not have, the second ink that the image lacks;
    // the 5 percent left over allows for differences in rendering.
    EXPECT_GT(InkCoveredBy(page, reference), 0.95) << image;
    EXPECT_GT(InkCoveredBy(reference, page), 0.95) << image;
  }
}

TEST_F(HostExports, PrintWithoutPreviewGoesToAPdfWhenNoPrinterIsSet) {
  const std::string templ = PRENTOLO_TEMPLATES "/ShowSales.xml";
  int code = -1;
  std::string output = Host("put ctl.PrintOptionPageNumbers \"2-3\"\n"
                            "put ctl.PrintOptionCopies 2\n"
                            "call ctl.PrintReportEx \"" + templ + "\" 0 0\n"
                            "get ctl.Caption\n"
                            "get ctl.PrintOptionShowDialog\n",
                            &code);
  ASSERT_EQ(code, 0) << output;
  // The host prints one line per get, so the two results must follow each other directly. Both
  // values are compared in one search, which also fixes their order.
  EXPECT_NE(output.find("ctl.Caption = T\nctl.PrintOptionShowDialog = 0"), std::string::npos) << output;
  std::vector<std::string> printed;
  std::string folder = folder_ + "/winlayer/printed";
  // directory_iterator throws on a folder that does not exist. With this test a print that wrote
  // nothing fails at the size assertion instead.
  if (std::filesystem::exists(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) printed.push_back(entry.path());
  }
  ASSERT_EQ(printed.size(), 1u);
  // Two pages, 2 and 3, times two copies make four.
  EXPECT_EQ(PdfPages(printed[0]), 4) << "two copies of pages 2 and 3";
  std::string bare = WithoutBlanks(CommandOutput("pdftotext '" + printed[0] + "' -"));
  EXPECT_NE(bare.find("第2页"), std::string::npos);
  EXPECT_EQ(bare.find(Title(1)), std::string::npos) << "page 1 is not printed";
}

// Left-out arguments take the declared defaults: ExportFile writes Excel XML, and PrintReportEx
// previews with the print dialog on (a preview nobody answers closes at once).
TEST_F(HostExports, OmittedArgumentsExportExcelXmlAndPreview) {
  const std::string templ = PRENTOLO_TEMPLATES "/ShowSales.xml";
  int code = -1;
  // The host passes just the arguments on the line, two for ExportFile and one for PrintReportEx,
  // so the library has to supply the rest. PrintOptionShowDialog is set to 0 beforehand, so the -1
  // read afterwards must come from the call's default and not from an earlier value.
  std::string output = Host("call ctl.ExportFile \"" + templ + "\" \"" + Out("d.xml") + "\"\n"
                            "put ctl.PrintOptionShowDialog 0\n"
                            "call ctl.PrintReportEx \"" + templ + "\"\n"
                            "get ctl.Caption\n"
                            "get ctl.PrintOptionShowDialog\n"
                            "get ctl.xmlShowDialog\n",
                            &code);
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("ctl.Caption = T\nctl.PrintOptionShowDialog = -1\nctl.xmlShowDialog = -1"), std::string::npos)
      << output;
  xmlDoc* xml = xmlReadFile(Out("d.xml").c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(xml, nullptr);
  ExpectEveryRow(XPathTexts(xml, "//ss:Data"), "Excel XML");
  xmlFreeDoc(xml);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/winlayer/printed")) << "a preview prints nothing";
}

}  // namespace
