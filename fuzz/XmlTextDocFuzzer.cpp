// The XML text document: a settings file indexed, its elements looked up and edited in place,
// attributes read, and the text routines on the same bytes.
#include "FuzzSupport.h"
#include "XmlTextDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = fuzz::Text(data, size);
  CXmlTextDoc doc(text.c_str());
  const bool wellFormed = doc.Parse();
  doc.SetFlags(size % 2 ? CXmlTextDoc::kFlagIgnoreCase : 0);
  int root = doc.FindChild(0, 0, "");
  for (int position = doc.FindChild(0, root, ""), n = 0; position && n < 64; position = doc.FindChild(position, root, ""), ++n) {
    if (doc.SelectElement(position)) {
      doc.GetAttribute("name");
      doc.GetAttribute("url");
    }
    doc.GetTagName(position);
  }
  // Setting a leaf's text keeps a well-formed document well formed, with the text in place.
  int leaf = doc.FindChild(0, root, "activeserver");
  if (!leaf) leaf = doc.FindChild(0, root, "");
  if (leaf && doc.SetElementText("http://a/b?c=<1>&d", leaf)) {
    CXmlTextDoc again(doc.GetText());
    if (wellFormed && !again.Parse()) __builtin_trap();
    if (doc.GetText().Find("http://a/b?c=&lt;1&gt;&amp;d") < 0) __builtin_trap();
  }
  CXmlTextDoc::UnescapeText(text.c_str());
  CXmlTextDoc::EscapeText(text.c_str());
  CXmlTextDoc::Utf8ToAnsi(text.c_str());
  CXmlTextDoc::AnsiToUtf8(text.c_str());
  CXmlTextDoc::ReadEncoding(text.c_str());
  return 0;
}
