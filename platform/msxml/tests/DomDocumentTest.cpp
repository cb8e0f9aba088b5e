/*
 * Exercises the XML document class through its COM interfaces: loading, XPath selection, text
 * joining, entity limits, child lists and aggregation. The fixture gives each of its tests a fresh
 * document; Load replaces the document's content and TextAt reads the text of the first node a
 * query selects. Strings go in through Text, which frees its BSTR itself, and come out through
 * Take, which frees the one it is given. Interface pointers are released by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "WinNls.h"
#include "msxml2.h"
#include "ole2.h"

namespace {

// A BSTR for the length of one statement.
class Text {
 public:
  // The temporary lives until the end of the full expression, so the BSTR outlasts the call it is
  // passed to.
  explicit Text(const std::string& utf8) {
    std::u16string wide = winlayer::Utf8ToUtf16(utf8);
    bstr_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  ~Text() { SysFreeString(bstr_); }
  operator BSTR() const { return bstr_; }

 private:
  BSTR bstr_;
};

// Takes ownership of bstr and frees it, so the caller must not use it again. Null reads as an
// empty string.
std::string Take(BSTR bstr) {
  std::string out = winlayer::Utf16ToUtf8(bstr ? bstr : u"", SysStringLen(bstr));
  SysFreeString(bstr);
  return out;
}

class DomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                               reinterpret_cast<void**>(&doc_)),
              S_OK);
  }
  // The document must go before COM is shut down. doc_ is still null if SetUp failed to create it.
  void TearDown() override {
    if (doc_) doc_->Release();
    CoUninitialize();
  }

  HRESULT Load(const std::string& xml) {
    // Starts as true so that a failing loadXML which forgot to write the flag would break the
    // check below.
    VARIANT_BOOL ok = VARIANT_TRUE;
    HRESULT hr = doc_->loadXML(Text(xml), &ok);
    EXPECT_EQ(ok == VARIANT_TRUE, hr == S_OK);
    return hr;
  }
  // The marker tells a query that selected nothing, or failed, from a node whose text is empty.
  std::string TextAt(const std::string& xpath) {
    IXMLDOMNode* node = nullptr;
    if (doc_->selectSingleNode(Text(xpath), &node) != S_OK) return "<none>";
    BSTR text = nullptr;
    EXPECT_EQ(node->get_text(&text), S_OK);
    node->Release();
    return Take(text);
  }

  IXMLDOMDocument* doc_ = nullptr;
};

TEST_F(DomTest, LoadReportsSuccessAndFailure) {
  EXPECT_EQ(Load("<r/>"), S_OK);
  EXPECT_EQ(Load("<r>"), S_FALSE);
  EXPECT_EQ(Load(""), S_FALSE);
  EXPECT_EQ(Load("<a/><b/>"), S_FALSE);
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(doc_->loadXML(nullptr, &ok), S_FALSE);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // A non-null start value proves that the call itself writes null. The failed loads also dropped
  // the tree of the first, good one, so no root is left.
  IXMLDOMElement* root = reinterpret_cast<IXMLDOMElement*>(1);
  EXPECT_EQ(doc_->get_documentElement(&root), S_FALSE);
  EXPECT_EQ(root, nullptr);
}

TEST_F(DomTest, SelectionResults) {
  ASSERT_EQ(Load("<r><a n=\"1\"/><a n=\"2\"/></r>"), S_OK);
  IXMLDOMNode* node = reinterpret_cast<IXMLDOMNode*>(1);
  EXPECT_EQ(doc_->selectSingleNode(Text("r/missing"), &node), S_FALSE);
  EXPECT_EQ(node, nullptr);
  // A query that does not compile is an error, while one that merely matches nothing gives
  // S_FALSE.
  EXPECT_EQ(doc_->selectSingleNode(Text("r/[["), &node), E_FAIL);
  EXPECT_EQ(doc_->selectSingleNode(Text("count(r)"), &node), E_FAIL) << "not a node set";
  EXPECT_EQ(doc_->selectSingleNode(Text("r/a"), nullptr), E_INVALIDARG);

  ASSERT_EQ(doc_->selectSingleNode(Text("//a[@n='2']/@n"), &node), S_OK);
  BSTR xml = nullptr;
  ASSERT_EQ(node->get_xml(&xml), S_OK);
  // Inside a start tag the attribute is written with a space before it; get_xml leaves that space
  // out.
  EXPECT_EQ(Take(xml), "n=\"2\"");
  IXMLDOMAttribute* attribute = nullptr;
  ASSERT_EQ(node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&attribute)), S_OK);
  // Needs no VariantInit here, because get_value initialises it before writing.
  VARIANT value;
  ASSERT_EQ(attribute->get_value(&value), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(value.bstrVal), u"2");
  VariantClear(&value);
  IXMLDOMElement* element = nullptr;
  EXPECT_EQ(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)), E_NOINTERFACE);
  attribute->Release();
  node->Release();

  // Both a elements match; the result must be the one with n equal to 1.
  ASSERT_EQ(doc_->selectSingleNode(Text("r/a"), &node), S_OK);
  IXMLDOMNamedNodeMap* attributes = nullptr;
  ASSERT_EQ(node->get_attributes(&attributes), S_OK);
  IXMLDOMNode* n = nullptr;
  ASSERT_EQ(attributes->getNamedItem(Text("n"), &n), S_OK);
  BSTR first = nullptr;
  n->get_text(&first);
  EXPECT_EQ(Take(first), "1") << "the first match in document order";
  n->Release();
  attributes->Release();
  node->Release();
}

struct TextCase {
  const char* xml;
  const char* xpath;
  const char* text;
};

// In the case with "one", the pieces are "  one ", "two", one space for the dropped line break,
// and " three ". Joined and trimmed they give "one two  three", with two spaces before the last
// word. In the case " t " followed by CDATA " x ", the leading space goes but the trailing one
// stays, since it belongs to the CDATA section.
TEST_F(DomTest, TextOfNodes) {
  TextCase cases[] = {
      {"<r>  a  </r>", "r", "a"},
      // Pieces join as they stand; only whitespace that loading dropped counts, as one space;
      // the whole is trimmed, but never into a CDATA section.
      {"<r><a>1</a><b>2</b><c>3</c></r>", "r", "123"},
      {"<r>\n  <a>1</a>\n  <b>2</b>\n</r>", "r", "1 2"},
      {"<a>  one <b>two</b>\n  <c> three </c></a>", "a", "one two  three"},
      {"<r>x <a>1</a> y</r>", "r", "x 1 y"},
      {"<r>x<a>1</a></r>", "r", "x1"},
      {"<r><a>1</a><!--c--><b>2</b></r>", "r", "12"},
      {"<r><a>1</a> <!--c--> <b>2</b></r>", "r", "1 2"},
      {"<r><a>1</a><e/><b>2</b></r>", "r", "12"},
      {"<r>a<![CDATA[ <b> ]]>c</r>", "r", "a <b> c"},
      {"<a><![CDATA[  raw <x> ]]></a>", "a", "  raw <x> "},
      {"<a> t <![CDATA[ x ]]> </a>", "a", "t  x "},
      {"<r><a><![CDATA[ x ]]></a>\n</r>", "r", " x "},
      {"<r a=\" v \"/>", "r/@a", " v "},
      {"<r><!-- c --></r>", "r/comment()", " c "},
      {"<r xml:space=\"preserve\">  <a/> x </r>", "r", "   x "},
      {"<!DOCTYPE r [<!ENTITY e \"in\">]><r>a&e;b</r>", "r", "ainb"},
      {"<r>&lt;&amp;&#x4E2D;</r>", "r", "<&中"},
  };
  // All cases share one document, so each load must fully replace the one before. A failed load
  // ends the loop, a wrong text does not.
  for (const TextCase& c : cases) {
    ASSERT_EQ(Load(c.xml), S_OK) << c.xml;
    EXPECT_EQ(TextAt(c.xpath), c.text) << c.xml;
  }
}

// Each entity holds ten references to the one before: e0 is 10 characters, e1 is 100, and e9 would
// be 10,000,000,000.
TEST_F(DomTest, EntityExpansionBombIsRefused) {
  std::string xml = "<!DOCTYPE b [<!ENTITY e0 \"xxxxxxxxxx\">";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&e" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  xml += "]><b>&e9;</b>";
  EXPECT_EQ(Load(xml), S_FALSE);
  // Two levels that stay within libxml2's own guard are still refused, in an attribute too.
  EXPECT_EQ(Load("<!DOCTYPE b [<!ENTITY a \"" + std::string(5000, 'x') + "\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                 "<b v=\"&b;&b;\"/>"),
            S_FALSE);
}

// One entity of 100,000 characters referenced 20,000 times: 2 GB of text for a 180 KB reply.
// It does not load, so no getter ever expands it; a document whose entities stay within a small
// multiple of its size loads and reads as before.
TEST_F(DomTest, EntitiesCostAtMostASmallMultipleOfTheDocument) {
  std::string wide = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100000, 'y') + "\">]><r>";
  for (int i = 0; i < 20000; ++i) wide += "&big;";
  wide += "</r>";
  EXPECT_EQ(Load(wide), S_FALSE);
  // The failed load left an empty tree, so even the root is not found.
  EXPECT_EQ(TextAt("r"), "<none>");
  // Six references of 1,000 characters make 6,000. The text is 1,111 bytes long, which allows 4 *
  // 1,111 + 4,096 = 8,540, so it loads.
  std::string fair = "<!DOCTYPE r [<!ENTITY name \"" + std::string(1000, 'z') + "\">]><r>";
  for (int i = 0; i < 3; ++i) fair += "<a t=\"&name;\">&name;</a>";
  fair += "</r>";
  ASSERT_EQ(Load(fair), S_OK);
  // Three references count here, not six: an element's text does not include its attributes.
  EXPECT_EQ(TextAt("r").size(), 3000u);
  EXPECT_EQ(TextAt("r/a/@t").size(), 1000u);
}

TEST_F(DomTest, ChildListAndNodeNames) {
  ASSERT_EQ(Load("<?xml version=\"1.0\"?><r>t<?pi data?><a/></r>"), S_OK);
  IXMLDOMElement* root = nullptr;
  ASSERT_EQ(doc_->get_documentElement(&root), S_OK);
  IXMLDOMNodeList* list = nullptr;
  ASSERT_EQ(root->get_childNodes(&list), S_OK);
  LONG length = 0;
  ASSERT_EQ(list->get_length(&length), S_OK);
  ASSERT_EQ(length, 3);
  const char* names[] = {"#text", "pi", "a"};
  for (LONG i = 0; i < length; ++i) {
    IXMLDOMNode* item = nullptr;
    ASSERT_EQ(list->get_item(i, &item), S_OK);
    BSTR name = nullptr;
    item->get_nodeName(&name);
    EXPECT_EQ(Take(name), names[i]);
    IXMLDOMNamedNodeMap* map = reinterpret_cast<IXMLDOMNamedNodeMap*>(1);
    // Only the element has a map, though it has no attributes; for the text and the processing
    // instruction the pointer must be reset to null.
    EXPECT_EQ(item->get_attributes(&map), i == 2 ? S_OK : S_FALSE);
    if (map) map->Release();
    item->Release();
  }
  IXMLDOMNode* past = reinterpret_cast<IXMLDOMNode*>(1);
  EXPECT_EQ(list->get_item(3, &past), S_FALSE);
  EXPECT_EQ(past, nullptr);
  list->Release();
  root->Release();

  BSTR xml = nullptr;
  ASSERT_EQ(doc_->get_xml(&xml), S_OK);
  // The declaration appears because the source had one, and each top-level node ends with a line
  // break.
  EXPECT_EQ(Take(xml), "<?xml version=\"1.0\"?>\r\n<r>t<?pi data?><a/></r>\r\n");
  BSTR name = nullptr;
  doc_->get_nodeName(&name);
  EXPECT_EQ(Take(name), "#document");
}

// Works without the fixture, so it starts and stops COM itself. The first object serves only as a
// real outer unknown; asking for IID_IUnknown, as aggregation requires, leaves the outer object as
// the sole reason to refuse.
TEST(DomClass, RefusesAggregation) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  IUnknown* outer = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&outer)),
            S_OK);
  void* inner = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &inner),
            CLASS_E_NOAGGREGATION);
  outer->Release();
  CoUninitialize();
}

}  // namespace
