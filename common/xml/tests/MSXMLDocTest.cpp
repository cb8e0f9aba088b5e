/*
 * Loads small XML strings through CMSXMLDoc and checks what its getters and the IXMLNode wrappers
 * report. Most tests take one path: load, address a node by XPath or walk from GetRoot, then
 * compare names, text, attributes or markup. Out-strings often start as "untouched", so a failed
 * call must both return false and leave its output alone. Nodes handed out belong to the test,
 * which deletes them directly or through a list owner. The fixture keeps COM initialised around
 * each of its tests; the last test runs without it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "MSXMLDoc.h"
#include "MSXMLNode.h"
#include "XmlStrings.h"
#include "XmlTexts.h"
#include "ole2.h"

namespace {

class XmlTest : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when the thread is already
  // initialised. Each successful call needs its own CoUninitialize, made in TearDown.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// Owns the node pointers that GetChildNodes appends. Deleting in the destructor also covers a test
// that leaves early through a failed ASSERT.
struct NodeListDeleter {
  std::list<IXMLNode*> nodes;
  ~NodeListDeleter() {
    for (IXMLNode* n : nodes) delete n;
  }
};

std::vector<std::string> NamesOf(const std::list<IXMLNode*>& nodes) {
  std::vector<std::string> names;
  for (IXMLNode* n : nodes) names.push_back(n->GetName());
  return names;
}

struct ExceptionCase {
  const char* name;
  std::string text;
  // The expected result of both LoadXML and the GetNodeText call that follows it.
  bool loads;
  std::string rootText;
};

TEST_F(XmlTest, CutsOneServerExceptionText) {
  const std::string e = kServerExceptionText;
  // One occurrence of the exception text is removed wherever it stands. With two inside the root,
  // one is left and becomes the root's text. With one on each side, the remaining one is character
  // data outside the root element, which is not well-formed XML, so the load fails.
  ExceptionCase cases[] = {
      {"in front", e + "<r>ok</r>", true, "ok"},
      {"inside", "<r>o" + e + "k</r>", true, "ok"},
      {"behind", "<r>ok</r>" + e, true, "ok"},
      {"second stays inside", "<r>" + e + e + "</r>", true, e},
      {"second stays outside", e + "<r>ok</r>" + e, false, ""},
  };
  for (const ExceptionCase& c : cases) {
    CMSXMLDoc doc;
    EXPECT_EQ(doc.LoadXML(c.text), c.loads) << c.name;
    std::string text = "untouched";
    EXPECT_EQ(doc.GetNodeText("", &text), c.loads) << c.name;
    EXPECT_EQ(text, c.loads ? c.rootText : "untouched") << c.name;
  }
}

TEST_F(XmlTest, EmptyXPathAddressesTheDocumentElement) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<reply code=\"7\"><a/>x</reply>"));
  std::string name, text, xml, attribute;
  EXPECT_TRUE(doc.GetNodeName("", &name));
  EXPECT_EQ(name, "reply");
  EXPECT_TRUE(doc.GetNodeText("", &text));
  EXPECT_EQ(text, "x");
  EXPECT_TRUE(doc.GetNodeXml("", &xml));
  EXPECT_EQ(xml, "<reply code=\"7\"><a/>x</reply>");
  EXPECT_TRUE(doc.GetNodeAttribute("", "code", &attribute));
  EXPECT_EQ(attribute, "7");
  NodeListDeleter children;
  EXPECT_TRUE(doc.GetChildNodes("", &children.nodes));
  EXPECT_EQ(NamesOf(children.nodes), (std::vector<std::string>{"a", "#text"}));
  // SelectNode returns a raw COM pointer, given back with Release, whereas the IXMLNode wrappers
  // are freed with delete.
  IXMLDOMNode* node = doc.SelectNode("");
  ASSERT_NE(node, nullptr);
  node->Release();
  std::string rootName;
  EXPECT_TRUE(doc.LoadAndGetRootName("<other/>", &rootName));
  EXPECT_EQ(rootName, "other");
}

TEST_F(XmlTest, NodeTextIsTheTextOfAllDescendants) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r><a>x<b>y</b></a><c> z </c></r>"));
  std::string text;
  ASSERT_TRUE(doc.GetNodeText("/r", &text));
  // The descendants' texts are joined as they stand, and the outer whitespace is trimmed.
  EXPECT_EQ(text, "xy z");
  // A relative path starts at the document, not at the root element, so it has to name r first.
  ASSERT_TRUE(doc.GetNodeText("r/a", &text));
  EXPECT_EQ(text, "xy");
  IXMLNode* root = doc.GetRoot();
  ASSERT_NE(root, nullptr);
  std::string nodeText;
  EXPECT_TRUE(root->GetText(&nodeText));
  EXPECT_EQ(nodeText, "xy z");
  delete root;
}

TEST_F(XmlTest, ChildlessElementGivesNoChildren) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r><empty/></r>"));
  NodeListDeleter children;
  // The seed entry wraps no DOM node; it only shows whether a call clears the list. The list owner
  // deletes it with the rest.
  children.nodes.push_back(new CMSXMLNode(nullptr));
  EXPECT_TRUE(doc.GetChildNodes("r/empty", &children.nodes));
  EXPECT_EQ(children.nodes.size(), 1u) << "nothing appended, earlier entries kept";

  IXMLNode* empty = nullptr;
  IXMLNode* root = doc.GetRoot();
  ASSERT_TRUE(root->SelectSingleNode("empty", &empty));
  // The node's version returns a count, so 0 means success without children; the document's
  // version returns true for the same case.
  EXPECT_EQ(empty->GetChildNodes(&children.nodes), 0);
  EXPECT_EQ(children.nodes.size(), 1u);
  delete empty;
  delete root;

  // A path that matches nothing fails, unlike an element that merely has no children. A null list
  // is refused as well.
  EXPECT_FALSE(doc.GetChildNodes("r/missing", &children.nodes));
  EXPECT_FALSE(doc.GetChildNodes("r", nullptr));
}

TEST_F(XmlTest, TextAndCommentChildrenAreNodes) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r>t<!--note--><e k=\"v\"/><![CDATA[<raw>]]></r>"));
  IXMLNode* root = doc.GetRoot();
  ASSERT_NE(root, nullptr);
  NodeListDeleter children;
  EXPECT_EQ(root->GetChildNodes(&children.nodes), 4);
  EXPECT_EQ(NamesOf(children.nodes), (std::vector<std::string>{"#text", "#comment", "e", "#cdata-section"}));
  std::string texts[4];
  int i = 0;
  // GetText succeeds for every kind of child here, including the empty element e, whose text at
  // index 2 is not compared.
  for (IXMLNode* n : children.nodes) EXPECT_TRUE(n->GetText(&texts[i++]));
  EXPECT_EQ(texts[0], "t");
  EXPECT_EQ(texts[1], "note");
  EXPECT_EQ(texts[3], "<raw>");
  std::string value = "untouched";
  EXPECT_FALSE(children.nodes.front()->GetAttribute("k", &value)) << "a text node has no attributes";
  EXPECT_EQ(value, "untouched");
  delete root;
}

TEST_F(XmlTest, MissingAttributeLeavesOutUntouched) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r><s name=\"a\" url=\"\"/></r>"));
  std::string value = "untouched";
  // Two different failures, an existing element without the attribute and a path without an
  // element, give the same result.
  EXPECT_FALSE(doc.GetNodeAttribute("r/s", "extra", &value));
  EXPECT_FALSE(doc.GetNodeAttribute("r/none", "name", &value));
  EXPECT_EQ(value, "untouched");
  EXPECT_EQ(doc.SelectAttribute("r/s", "extra"), nullptr);

  NodeListDeleter children;
  ASSERT_TRUE(doc.GetChildNodes("r", &children.nodes));
  IXMLNode* s = children.nodes.front();
  EXPECT_FALSE(s->GetAttribute("extra", &value));
  EXPECT_EQ(value, "untouched");
  EXPECT_TRUE(s->GetAttribute("url", &value));
  EXPECT_EQ(value, "") << "an empty attribute is present";
  EXPECT_TRUE(s->GetAttribute("name", &value));
  EXPECT_EQ(value, "a");
}

TEST_F(XmlTest, NullNodeFailsEveryOperation) {
  CMSXMLNode node(nullptr);
  std::string out = "untouched";
  std::list<IXMLNode*> children;
  IXMLNode* selected = nullptr;
  EXPECT_EQ(node.GetName(), "");
  // A node without a DOM object reports -1, which keeps it distinct from the 0 of a childless
  // element.
  EXPECT_EQ(node.GetChildNodes(&children), -1);
  EXPECT_FALSE(node.SelectSingleNode("a", &selected));
  EXPECT_FALSE(node.GetAttribute("a", &out));
  EXPECT_FALSE(node.GetText(&out));
  EXPECT_FALSE(node.GetNamespaceURI(&out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(children.empty());
  EXPECT_EQ(selected, nullptr);
}

TEST_F(XmlTest, ExternalEntitiesAreNeverRead) {
  char path[] = "/tmp/xmltestXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The marker stands both as plain text and as an entity value, so it can be recognised if the
  // file's content reaches the document.
  std::ofstream(path) << "SECRET-MARKER<!ENTITY inner \"SECRET-MARKER\">";
  const std::string url = std::string("file://") + path;
  const std::string texts[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r>a&x;b</r>",
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>a&x;b</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><r>ab</r>",
      "<!DOCTYPE r SYSTEM \"" + url + "\"><r>ab</r>",
  };
  for (const std::string& text : texts) {
    CMSXMLDoc doc;
    std::string content = "none";
    // Refusing the document and loading it without the entity are both accepted. After a load, the
    // text must be exactly "ab", so a reference such as the one in "a&x;b" contributes nothing.
    // After a refusal, content stays "none" and passes the searches below.
    if (doc.LoadXML(text)) {
      ASSERT_TRUE(doc.GetNodeText("r", &content)) << text;
      EXPECT_EQ(content, "ab") << text;
      // Overwrites content, so the searches below examine the serialised markup after the text has
      // been compared.
      ASSERT_TRUE(doc.GetNodeXml("r", &content)) << text;
    }
    EXPECT_EQ(content.find("SECRET"), std::string::npos) << text;
    EXPECT_EQ(content.find("root:"), std::string::npos) << text;
  }
  std::remove(path);
}

TEST_F(XmlTest, WhitespaceOnlyTextIsDropped) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r>\n  <a/>\n\t<b>  x  </b>\r\n</r>"));
  NodeListDeleter children;
  ASSERT_TRUE(doc.GetChildNodes("r", &children.nodes));
  EXPECT_EQ(NamesOf(children.nodes), (std::vector<std::string>{"a", "b"}));
  std::string xml;
  ASSERT_TRUE(doc.GetNodeXml("r", &xml));
  // The indentation between elements is gone, but the spaces around x survive because that text
  // node is not all whitespace. GetNodeText trims them only in its result.
  EXPECT_EQ(xml, "<r><a/><b>  x  </b></r>");
  std::string text;
  ASSERT_TRUE(doc.GetNodeText("r/b", &text));
  EXPECT_EQ(text, "x");
}

TEST_F(XmlTest, ChineseTextRoundTrip) {
  BSTR wide = AnsiToBstr("票务系统");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide, SysStringLen(wide)), u"票务系统");
  EXPECT_EQ(BstrToAnsi(wide), "票务系统");
  SysFreeString(wide);
  EXPECT_EQ(AnsiToBstr(nullptr), nullptr);
  // An empty string gives an allocated BSTR of length 0, not null. SysStringLen returns 0 for
  // both, so the pointer needs its own check.
  BSTR empty = AnsiToBstr("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);

  CMSXMLDoc doc;
  // The declaration's encoding is ignored: the text is already decoded.
  ASSERT_TRUE(doc.LoadXML("<?xml version=\"1.0\" encoding=\"GBK\"?><场馆 名称=\"大剧院\">一楼</场馆>"));
  std::string name, text, attribute;
  EXPECT_TRUE(doc.GetNodeName("场馆", &name));
  EXPECT_EQ(name, "场馆");
  EXPECT_TRUE(doc.GetNodeText("场馆", &text));
  EXPECT_EQ(text, "一楼");
  EXPECT_TRUE(doc.GetNodeAttribute("场馆", "名称", &attribute));
  EXPECT_EQ(attribute, "大剧院");
}

TEST_F(XmlTest, FailedLoadEmptiesTheDocument) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r><a>1</a></r>"));
  // The a element is not closed before r ends. The failed load also discards the earlier tree, so
  // r/a is no longer found.
  EXPECT_FALSE(doc.LoadXML("<r><a>1</r>"));
  std::string text = "untouched";
  EXPECT_FALSE(doc.GetNodeText("r/a", &text));
  EXPECT_FALSE(doc.GetNodeText("", &text));
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(doc.GetRoot(), nullptr);
  EXPECT_FALSE(doc.LoadXML(""));
  std::string rootName = "untouched";
  EXPECT_FALSE(doc.LoadAndGetRootName("not xml", &rootName));
  EXPECT_EQ(rootName, "untouched");
}

TEST_F(XmlTest, NodesOutliveTheirDocument) {
  IXMLNode* root = nullptr;
  IXMLNode* child = nullptr;
  {
    CMSXMLDoc doc;
    ASSERT_TRUE(doc.LoadXML("<r><a k=\"v\">t</a></r>"));
    root = doc.GetRoot();
    ASSERT_TRUE(root->SelectSingleNode("a", &child));
    // Replaces the tree the two nodes came from, and the end of the block then destroys the
    // document. Both must still read the first tree afterwards.
    ASSERT_TRUE(doc.LoadXML("<other/>"));
  }
  EXPECT_EQ(root->GetName(), "r");
  std::string value;
  EXPECT_TRUE(child->GetAttribute("k", &value));
  EXPECT_EQ(value, "v");
  delete child;
  delete root;
}

TEST_F(XmlTest, NamespaceUriOfNodes) {
  CMSXMLDoc doc;
  ASSERT_TRUE(doc.LoadXML("<r xmlns:p=\"urn:p\"><p:a/><b/></r>"));
  IXMLNode* root = doc.GetRoot();
  IXMLNode* a = nullptr;
  IXMLNode* b = nullptr;
  ASSERT_TRUE(root->SelectSingleNode("p:a", &a));
  ASSERT_TRUE(root->SelectSingleNode("b", &b));
  std::string uri = "untouched";
  // The node without a namespace comes first, while uri still holds its marker. Its failure must
  // not change it.
  EXPECT_FALSE(b->GetNamespaceURI(&uri));
  EXPECT_EQ(uri, "untouched");
  EXPECT_TRUE(a->GetNamespaceURI(&uri));
  EXPECT_EQ(uri, "urn:p");
  EXPECT_EQ(a->GetName(), "p:a");
  delete a;
  delete b;
  delete root;
}

TEST(XmlWithoutCom, EveryOperationFails) {
  // COM initialisation is per thread, so a new thread starts without it whatever earlier tests did
  // on the main one.
  std::thread([] {
    CMSXMLDoc doc;
    EXPECT_FALSE(doc.LoadXML("<r/>"));
    std::string out = "untouched";
    EXPECT_FALSE(doc.GetNodeText("", &out));
    EXPECT_EQ(doc.GetRoot(), nullptr);
    EXPECT_EQ(doc.SelectNode(""), nullptr);
    EXPECT_EQ(out, "untouched");
    // S_OK, not S_FALSE, confirms that nothing had initialised COM on this thread before.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The document was constructed before COM was available, so Create is called again before
    // loading.
    EXPECT_TRUE(doc.Create());
    EXPECT_TRUE(doc.LoadXML("<r/>"));
    CoUninitialize();
  }).join();
}

}  // namespace
