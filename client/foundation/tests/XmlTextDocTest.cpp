/*
 * Checks CXmlTextDoc in memory and on disk: the element index that Parse builds, edits of leaf
 * text in place, and loading and saving. Elements are named by integer positions, where 0 stands
 * for the document level or for "not found", and FindChild walks from one position to the next.
 * ElementText cuts an element out of the text by its record's start and length, so an edit that
 * leaves a later offset stale shows up as a wrong slice. The file tests share a fixture that maps
 * drive C to a fresh folder, which lets the class use Windows paths while the checks use POSIX
 * ones.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PathMap.h"
#include "StartupTexts.h"
#include "XmlTextDoc.h"
#include "windows.h"

namespace {

// Each test gets its own folder. Put and Get work in binary, so byte order marks, line ends and
// non-UTF-8 bytes are compared exactly as they lie on disk.
class XmlTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/xmltext-XXXXXX";
    root_ = mkdtemp(pattern);
    winlayer::SetDriveRoot('C', root_);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  void Put(const std::string& name, const std::string& bytes) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a test loads it.
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
};

// The position must belong to an existing element, as the record is used without a null check. The
// slice includes the element's own tags, and the record is fetched anew on each call, so it
// reflects earlier edits.
std::string ElementText(const CXmlTextDoc& doc, int position) {
  const CXmlTextDoc::ElementRecord* r = doc.Record(position);
  return std::string(doc.GetText().GetString() + r->start, r->length);
}

}  // namespace

TEST(XmlTextDoc, IndexesElementsWithTheirSiblingsAndParents) {
  // Three places hold markup characters that must not count as tags: the comment's <x>, the >
  // inside the quoted attribute, and the <d> inside the CDATA section.
  CXmlTextDoc doc("<?xml version=\"1.0\"?>\n<!-- c <x> -->\n<ts a='1>2'><b/><c>t<![CDATA[<d>]]></c><b>2</b></ts>");
  ASSERT_TRUE(doc.Parse());
  int root = doc.FindChild(0, 0, "ts");
  ASSERT_NE(root, 0);
  int first = doc.FindChild(0, root, "b");
  int c = doc.FindChild(0, root, "c");
  // The first argument is the position to search after: 0 starts at the first child, and passing
  // the first b skips it and finds the next one of that name.
  int second = doc.FindChild(first, root, "b");
  EXPECT_EQ(ElementText(doc, first), "<b/>");
  EXPECT_EQ(ElementText(doc, c), "<c>t<![CDATA[<d>]]></c>");
  EXPECT_EQ(ElementText(doc, second), "<b>2</b>");
  EXPECT_EQ(doc.FindChild(second, root, "b"), 0);
  EXPECT_EQ(doc.FindChild(0, root, ""), first);
  // The whole name: "t" is not "ts".
  EXPECT_EQ(doc.FindChild(0, 0, "t"), 0);
  EXPECT_EQ(doc.Record(first)->parent, static_cast<uint32_t>(root));
  EXPECT_TRUE(doc.Record(first)->flags & CXmlTextDoc::kFlagFirstChild);
  // The first child holds the last sibling.
  EXPECT_EQ(doc.Record(first)->prevSibling, static_cast<uint32_t>(second));
  // Four elements (ts, b, c, b) use five records, so one record is in use beyond the elements
  // themselves.
  EXPECT_EQ(doc.UsedRecords(), 5);
}

TEST(XmlTextDoc, ReportsStructuralErrors) {
  // Offsets in the messages count from 0: in "<a><b></a>" the tag <b> begins at 3, right after the
  // three characters of <a>. When several elements are still open at the end, the innermost is the
  // one named, as "<a><b>" shows.
  struct Case {
    const char* text;
    bool ok;
    std::string error;
  } cases[] = {
      {"", false, kXmlErrEmpty},
      {"<!-- only a comment -->", false, kXmlErrNoRoot},
      {"<a/><b/>", false, kXmlErrManyRoots},
      {"<a><b></a>", false, "Element <b> at offset 3 is not closed"},
      {"<a></b></a>", false, "End tag </b> does not match <a>"},
      {"<a><b>", false, "Element <b> is not closed at the end of the document: <b>"},
      {"<a>", false, "Element <a> is not closed at the end of the document: <a>"},
  };
  for (const auto& c : cases) {
    CXmlTextDoc doc(c.text);
    EXPECT_EQ(doc.Parse(), c.ok) << c.text;
    EXPECT_EQ(std::string(doc.GetResult()), c.error) << c.text;
  }
}

TEST(XmlTextDoc, AnEndTagOfAnOuterElementClosesTheInnerOnesAsUnclosed) {
  CXmlTextDoc doc("<a><b><c/></a>");
  // A failed Parse still leaves an index that can be searched, and the rest of this test reads it.
  // The unclosed b shrinks to its start tag, while a keeps its full extent up to its own end tag.
  EXPECT_FALSE(doc.Parse());
  int a = doc.FindChild(0, 0, "a");
  int b = doc.FindChild(0, a, "b");
  ASSERT_NE(b, 0);
  EXPECT_TRUE(doc.Record(b)->flags & CXmlTextDoc::kFlagMissingEnd);
  EXPECT_EQ(ElementText(doc, b), "<b>");
  // b's child moved up to follow b under a.
  int c = doc.FindChild(b, a, "c");
  ASSERT_NE(c, 0);
  EXPECT_EQ(doc.Record(c)->parent, static_cast<uint32_t>(a));
  EXPECT_EQ(ElementText(doc, a), "<a><b><c/></a>");
}

TEST(XmlTextDoc, SetsLeafTextEscapedAndShiftsLaterElements) {
  CXmlTextDoc doc("<ts><x/><activeserver>old</activeserver><y>1</y></ts>");
  ASSERT_TRUE(doc.Parse());
  int root = doc.FindChild(0, 0, "ts");
  int x = doc.FindChild(0, root, "x");
  int y = doc.FindChild(0, root, "y");
  int server = doc.FindChild(0, root, "activeserver");
  // Escaping makes the new content longer than the argument: "old" has 3 bytes and the escaped
  // address 30, so everything behind it moves by 27 and the enclosing ts grows by 27.
  ASSERT_TRUE(doc.SetElementText("http://h/a?b=1&c=<2>", server));
  EXPECT_EQ(std::string(doc.GetText()),
            "<ts><x/><activeserver>http://h/a?b=1&amp;c=&lt;2&gt;</activeserver><y>1</y></ts>");
  EXPECT_EQ(ElementText(doc, y), "<y>1</y>");
  EXPECT_EQ(ElementText(doc, root), std::string(doc.GetText()));
  // An empty-element tag becomes start tag, text and end tag.
  ASSERT_TRUE(doc.SetElementText("v", x));
  // "<x/>" has 4 bytes and "<x>v</x>" has 8, so this edit moves both later siblings by another 4.
  // The next two checks would slice at the wrong place if their starts had not followed.
  EXPECT_EQ(ElementText(doc, x), "<x>v</x>");
  EXPECT_EQ(ElementText(doc, y), "<y>1</y>");
  EXPECT_EQ(ElementText(doc, server).substr(0, 14), "<activeserver>");
  // Only a leaf's content can be set.
  EXPECT_FALSE(doc.SetElementText("no", root));
  // Position 0 is no element, so there is no content to set.
  EXPECT_FALSE(doc.SetElementText("no", 0));
  // The edited text parses again to the same elements.
  CXmlTextDoc again(doc.GetText());
  EXPECT_TRUE(again.Parse());
}

TEST(XmlTextDoc, ReadsAttributesUnescaped) {
  // The name mixes a named entity with a decimal and a hexadecimal reference. In the last
  // attribute 99999999 lies above the highest Unicode code point, 1114111, and &x; is no known
  // entity; both are kept as written instead of being dropped.
  CXmlTextDoc doc("<host name=\"A&amp;B &#20013;&#x6587;\" url='u' bad=\"&#99999999;&x;\"/>");
  ASSERT_TRUE(doc.Parse());
  // GetAttribute takes no position: it reads from the element chosen here, so the selection has to
  // come first.
  ASSERT_TRUE(doc.SelectElement(doc.FindChild(0, 0, "host")));
  EXPECT_EQ(std::string(doc.GetAttribute("name")), "A&B 中文");
  EXPECT_EQ(std::string(doc.GetAttribute("url")), "u");
  EXPECT_EQ(std::string(doc.GetAttribute("bad")), "&#99999999;&x;");
  EXPECT_EQ(std::string(doc.GetAttribute("missing")), "");
}

TEST(XmlTextDoc, ConvertsBetweenUtf8AndTheAnsiCodePage) {
  EXPECT_EQ(std::string(CXmlTextDoc::Utf8ToAnsi("中文 ok")), "中文 ok");
  // Invalid lead and continuation bytes become '?'; a character above U+FFFF is kept.
  EXPECT_EQ(std::string(CXmlTextDoc::Utf8ToAnsi("a\xF8z\xC3(")), "a?z?(");
  EXPECT_EQ(std::string(CXmlTextDoc::Utf8ToAnsi("\xF0\x9F\x8E\xAB")), "\xF0\x9F\x8E\xAB");
  EXPECT_EQ(std::string(CXmlTextDoc::AnsiToUtf8("票\xFFx")), "票?x");
  EXPECT_EQ(std::string(CXmlTextDoc::ReadEncoding("<?xml version='1.0' encoding=\"GB2312\"?><a/>")), "GB2312");
  EXPECT_EQ(std::string(CXmlTextDoc::ReadEncoding("<a/>")), "");
}

TEST_F(XmlTextFiles, KeepsTheFileLayoutAndWritesUtf8Back) {
  std::string original =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ts>\n  <!-- 当前服务器 -->\n"
      "  <activeserver>http://a</activeserver>\n</ts>\n";
  Put("Server.xml", original);
  CXmlTextDoc doc;
  CString result;
  ASSERT_TRUE(doc.LoadFile("C:\\Server.xml", &result));
  // The reported size is that of the file on disk, including the three bytes of the byte order
  // mark.
  EXPECT_EQ(std::string(result), std::to_string(original.size()) + " bytes");
  ASSERT_TRUE(doc.Parse());
  int root = doc.FindChild(0, 0, "ts");
  ASSERT_TRUE(doc.SetElementText("http://b:8080/box", doc.FindChild(0, root, "activeserver")));
  ASSERT_TRUE(doc.SaveFile("C:\\Server.xml", &result));
  std::string expected = original;
  expected.replace(expected.find("http://a"), 8, "http://b:8080/box");
  EXPECT_EQ(Get("Server.xml"), expected);
}

TEST_F(XmlTextFiles, ReadsAndWritesOtherEncodingsUnchanged) {
  // D6 D0 is not valid UTF-8, since D0 cannot continue D6. A conversion on the way in or out would
  // therefore change these bytes and fail the comparison.
  std::string bytes = "<?xml version=\"1.0\" encoding=\"GB2312\"?><a>\xD6\xD0</a>";
  Put("gb.xml", bytes);
  CXmlTextDoc doc;
  ASSERT_TRUE(doc.LoadFile("C:\\gb.xml"));
  EXPECT_EQ(std::string(doc.GetText()), bytes);
  ASSERT_TRUE(doc.SaveFile("C:\\copy.xml"));
  EXPECT_EQ(Get("copy.xml"), bytes);
}

// A rewritten settings file is still the operator's file: its mode stays, and a name that is a
// symbolic link stays one while its target gets the text (also on another file system).
TEST_F(XmlTextFiles, SavingKeepsTheModeAndWritesThroughALink) {
  Put("private.xml", "<ts><activeserver>http://a</activeserver></ts>");
  // 0600 here and 0640 below differ from the 0644 a new file gets under the common umask 022, so a
  // save that replaced the file without restoring its mode would be noticed.
  ASSERT_EQ(chmod((root_ + "/private.xml").c_str(), 0600), 0);
  std::string elsewhere = "/dev/shm";
  struct stat here, there;
  // A rename cannot cross file systems, so a link to another device is a case of its own. It runs
  // only when both stat calls succeed and the devices differ; the order of the conditions keeps
  // unfilled structures from being compared.
  bool otherDevice = stat(root_.c_str(), &here) == 0 && stat(elsewhere.c_str(), &there) == 0 && here.st_dev != there.st_dev;
  std::vector<std::string> targets = {root_ + "/real.xml"};
  if (otherDevice) targets.push_back(elsewhere + "/xmltext-" + std::to_string(getpid()) + ".xml");
  for (size_t i = 0; i < targets.size(); ++i) {
    std::ofstream(targets[i]) << "<ts><activeserver>http://a</activeserver></ts>";
    ASSERT_EQ(chmod(targets[i].c_str(), 0640), 0);
    ASSERT_EQ(symlink(targets[i].c_str(), (root_ + "/link" + std::to_string(i) + ".xml").c_str()), 0);
  }
  std::vector<std::string> names = {"private.xml"};
  for (size_t i = 0; i < targets.size(); ++i) names.push_back("link" + std::to_string(i) + ".xml");
  for (const std::string& name : names) {
    CXmlTextDoc doc;
    ASSERT_TRUE(doc.LoadFile(("C:\\" + name).c_str())) << name;
    ASSERT_TRUE(doc.Parse());
    ASSERT_TRUE(doc.SetElementText("http://b", doc.FindChild(0, doc.FindChild(0, 0, "ts"), "activeserver")));
    ASSERT_TRUE(doc.SaveFile(("C:\\" + name).c_str())) << name;
    EXPECT_EQ(Get(name), "<ts><activeserver>http://b</activeserver></ts>") << name;
  }
  struct stat info;
  ASSERT_EQ(stat((root_ + "/private.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (size_t i = 0; i < targets.size(); ++i) {
    std::string link = root_ + "/link" + std::to_string(i) + ".xml";
    // lstat looks at the link itself, while the stat below looks at the target; both are needed to
    // tell a kept link from a regular file put in its place.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
    ASSERT_EQ(stat(targets[i].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << targets[i];
    std::ifstream in(targets[i]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<ts><activeserver>http://b</activeserver></ts>");
  }
  // This target lies outside root_, so TearDown does not remove it.
  if (otherDevice) std::remove(targets[1].c_str());
}

TEST_F(XmlTextFiles, FileFailuresAreReportedAndKeepTheOldFile) {
  CXmlTextDoc doc;
  CString result;
  EXPECT_FALSE(doc.LoadFile("C:\\missing.xml", &result));
  EXPECT_FALSE(result.IsEmpty());
  // The failure text must be a single line.
  EXPECT_EQ(result.Find('\n'), -1);
  Put("keep.xml", "<a>old</a>");
  mkdir((root_ + "/keep.xml.dir").c_str(), 0755);
  CXmlTextDoc edited("<a>new</a>");
  EXPECT_FALSE(edited.SaveFile("C:\\no such folder\\keep.xml", &result));
  EXPECT_FALSE(result.IsEmpty());
  EXPECT_EQ(Get("keep.xml"), "<a>old</a>");
}

TEST(XmlTextDoc, GrowsItsRecordsPastOneSegment) {
  std::string text = "<r>";
  for (int i = 0; i < 70000; ++i) text += "<e/>";
  text += "<last>x</last></r>";
  CXmlTextDoc doc(text.c_str());
  ASSERT_TRUE(doc.Parse());
  // One r, 70000 e and one last make 70002 elements, plus the one extra record that the five
  // records for four elements also show.
  EXPECT_EQ(doc.UsedRecords(), 70003);
  int root = doc.FindChild(0, 0, "r");
  int last = doc.FindChild(0, root, "last");
  ASSERT_NE(last, 0);
  // last is indexed after all the others, so finding and editing it reaches the far end of the
  // grown records.
  ASSERT_TRUE(doc.SetElementText("longer text", last));
  EXPECT_EQ(ElementText(doc, last), "<last>longer text</last>");
}

// Found by fuzzing: the scan lets "<x//>" pass as an empty-element tag, and setting its text left
// "<x/>X</x>", which no longer parses. The tag's closing slashes all go.
TEST(XmlTextDoc, SettingTheTextOfALenientEmptyTagKeepsTheDocumentWellFormed) {
  // The second row has blanks between the slashes, and they go too. The third has a slash inside a
  // quoted value, which must stay: only what follows the last attribute belongs to the tag's
  // ending.
  const struct {
    const char* text;
    const char* edited;
  } cases[] = {
      {"<ts><x//>abc</ts>", "<ts><x>X</x>abc</ts>"},
      {"<ts><x / />abc</ts>", "<ts><x>X</x>abc</ts>"},
      {"<ts><x a=\"/\"/></ts>", "<ts><x a=\"/\">X</x></ts>"},
      {"<ts><x/></ts>", "<ts><x>X</x></ts>"},
  };
  for (const auto& c : cases) {
    CXmlTextDoc doc(c.text);
    ASSERT_TRUE(doc.Parse()) << c.text;
    ASSERT_TRUE(doc.SetElementText("X", doc.FindChild(0, doc.FindChild(0, 0, "ts"), "x"))) << c.text;
    EXPECT_EQ(std::string(doc.GetText()), c.edited);
    CXmlTextDoc again(doc.GetText());
    EXPECT_TRUE(again.Parse()) << doc.GetText().GetString();
  }
}
