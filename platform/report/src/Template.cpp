// Template files: <report><page width height margin><band kind height dataset><text|line|rect|picture/>.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "PathMap.h"
#include "ReportEngine.hpp"
#include "Render.h"

namespace vcl {
namespace {

// The fallback stands in only for a missing attribute; one written as empty comes back empty.
// libxml2 allocates the value, so it is copied and freed here.
std::string Attr(xmlNode* node, const char* name, const std::string& fallback = "") {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return fallback;
  std::string text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

// Text counts only if strtod uses all of it: 12.5 is read, while 12mm, like an empty or missing
// attribute, gives the fallback.
double Number(xmlNode* node, const char* name, double fallback) {
  std::string text = Attr(node, name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' ? value : fallback;
}

// #FF8000 gives 0xFF8000; another length or first character gives the fallback. Six hex digits
// reach 0xFFFFFF at most, which keeps white apart from the no-fill value 0xFFFFFFFF.
unsigned Colour(xmlNode* node, const char* name, unsigned fallback) {
  std::string text = Attr(node, name);
  if (text.size() != 7 || text[0] != '#') return fallback;
  return static_cast<unsigned>(std::strtoul(text.c_str() + 1, nullptr, 16));
}

std::string NodeName(xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Lengths in millimetres: a page of up to A0, objects anywhere on it (a line may run backwards),
// so that no export is made for a position far off the paper.
constexpr double kMaxPageLength = 1200;
// In points, unlike the lengths: 500 points are about 176 mm.
constexpr double kMaxFontSize = 500;

// The attribute as a number within [low, high]; a value outside it (or not finite) is an error
// that names the attribute, so a template past the bounds does not load.
double Bounded(xmlNode* node, const char* name, double fallback, double low, double high) {
  double value = Number(node, name, fallback);
  // strtod also accepts inf and nan, and nan would slip past both comparisons, hence the separate
  // test.
  if (!std::isfinite(value) || value < low || value > high) {
    throw Exception("报表模板中的数值超出范围：<" + NodeName(node) + " " + name + "=\"" + Attr(node, name) + "\">");
  }
  return value;
}

TReportObject ReadObject(xmlNode* node) {
  TReportObject object;
  std::string kind = NodeName(node);
  // An element with any other name is read as text.
  object.kind = kind == "line" ? TReportObject::Line
                : kind == "rect" ? TReportObject::Rect
                : kind == "picture" ? TReportObject::Picture
                                    : TReportObject::Text;
  object.left = Bounded(node, "left", 0, -kMaxPageLength, kMaxPageLength);
  object.top = Bounded(node, "top", 0, -kMaxPageLength, kMaxPageLength);
  object.width = Bounded(node, "width", 0, -kMaxPageLength, kMaxPageLength);
  object.height = Bounded(node, "height", 0, -kMaxPageLength, kMaxPageLength);
  object.font = Attr(node, "font", object.font);
  object.size = Bounded(node, "size", object.size, 0, kMaxFontSize);
  object.bold = Attr(node, "bold") == "1";
  // Only the three known alignments: the value is written into the HTML and RTF exports.
  object.align = Attr(node, "align", "left");
  if (object.align != "center" && object.align != "right") object.align = "left";
  object.color = Colour(node, "color", 0);
  object.fill = Colour(node, "fill", 0xFFFFFFFF);
  object.frame = Attr(node, "frame") == "1";
  object.lineWidth = Bounded(node, "lineWidth", 0.2, 0, kMaxPageLength);
  object.file = Attr(node, "file");
  if (object.kind == TReportObject::Text) {
    // Gathers the text of nested elements too, in memory that must be freed here.
    xmlChar* content = xmlNodeGetContent(node);
    if (content) {
      object.text = reinterpret_cast<const char*>(content);
      xmlFree(content);
    }
  }
  return object;
}

// %g keeps six significant digits and no trailing zeros: 210 stays 210 and 12.34567 becomes
// 12.3457.
std::string Format(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%g", value);
  return buffer;
}

}  // namespace

namespace {

// The length of the UTF-8 sequence at text[i] (1 for a byte that starts none), and whether it is
// a well-formed sequence of a character XML 1.0 allows.
size_t CharacterAt(const std::string& text, size_t i, bool& allowed) {
  // char may be signed; as a negative number a byte from 0x80 up would break the range tests
  // below.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  allowed = false;
  if (lead < 0x80) {
    allowed = lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
    return 1;
  }
  // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
  // bytes above 0xF4 would pass U+10FFFF. For these, and for a sequence cut short by the end of
  // the text, the caller steps on by one byte.
  size_t length = lead > 0xF4 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return 1;
  // The shift leaves the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and the loop makes
  // (3 << 6) | 0x29 = 0xE9.
  char32_t cp = lead & (0xFF >> (length + 1));
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 1;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest code point for each length; the first two entries fill unused indexes. E0 80 AF
  // decodes to 0x2F, below 0x800, so it is refused as overlong.
  static const char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  // These two are well formed but not allowed, so the full length is returned and each becomes one
  // replacement character, not three.
  allowed = cp != 0xFFFE && cp != 0xFFFF;
  return length;
}

}  // namespace

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool allowed = false;
    size_t length = CharacterAt(text, i, allowed);
    if (!allowed) {
      // XML 1.0 has no form for it, not even a character reference: it shows as U+FFFD.
      out += "\xEF\xBF\xBD";
      i += length;
      continue;
    }
    char c = text[i];
    // The first byte is enough: a longer sequence starts at 0xC2 or above, matches no case and is
    // copied whole.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

namespace {

// The mask holds the number to six digits, which with # and the terminator fill the buffer
// exactly.
std::string ColourText(unsigned colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "#%06X", colour & 0xFFFFFF);
  return buffer;
}

}  // namespace

TReport::TReport(TComponent* owner) : TComponent(owner) {}

// Names are compared exactly, and the first match wins if two datasets share one.
TReportDataset* TReport::FindDataset(const std::string& userName) const {
  for (TReportDataset* dataset : DataSets) {
    if (dataset && dataset->UserName == userName) return dataset;
  }
  return nullptr;
}

void TReport::Clear() {
  pages_.clear();
  prepared_.clear();
}

// Pages are built in a local vector and moved in only at the end, so an error thrown on the way
// leaves the loaded template and the prepared pages as they were.
void TReport::LoadFromText(const std::string& xml) {
  // Templates are files of the host's; no DTD or entity is ever fetched.
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "template.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) throw Exception("报表模板格式错误");
  // Freed on every way out, a value out of range included.
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owned(doc, xmlFreeDoc);
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || NodeName(root) != "report") throw Exception("报表模板格式错误");
  std::vector<TReportPageTemplate> pages;
  for (xmlNode* page = root->children; page; page = page->next) {
    // Whitespace, comments and elements of other names are passed over without an error.
    if (page->type != XML_ELEMENT_NODE || NodeName(page) != "page") continue;
    TReportPageTemplate pageTemplate;
    pageTemplate.width = Bounded(page, "width", 210, 1, kMaxPageLength);
    pageTemplate.height = Bounded(page, "height", 297, 1, kMaxPageLength);
    pageTemplate.margin = Bounded(page, "margin", 10, 0, kMaxPageLength / 2);
    for (xmlNode* band = page->children; band; band = band->next) {
      if (band->type != XML_ELEMENT_NODE || NodeName(band) != "band") continue;
      TReportBand bandTemplate;
      // A band that names no kind is repeated for rows; if no dataset is found for it, EmitRows
      // prints nothing.
      bandTemplate.kind = Attr(band, "kind", "masterdata");
      bandTemplate.dataset = Attr(band, "dataset");
      bandTemplate.height = Bounded(band, "height", 10, 0, kMaxPageLength);
      for (xmlNode* object = band->children; object; object = object->next) {
        if (object->type == XML_ELEMENT_NODE) bandTemplate.objects.push_back(ReadObject(object));
      }
      pageTemplate.bands.push_back(bandTemplate);
    }
    pages.push_back(pageTemplate);
  }
  pages_ = std::move(pages);
  prepared_.clear();
}

// ignoreMissing covers only a file that cannot be opened, and then the present template stays. Bad
// contents throw either way.
bool TReport::LoadFromFile(const std::string& path, bool ignoreMissing) {
  std::ifstream in(winlayer::MapPath(path), std::ios::binary);
  if (!in) {
    if (ignoreMissing) return false;
    throw Exception("文件 " + path + " 不存在");
  }
  std::stringstream text;
  text << in.rdbuf();
  LoadFromText(text.str());
  // Set only after the text has loaded, so a failed load keeps the old name.
  FileName = path;
  return true;
}

std::string TReport::SaveToText() const {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report>\n";
  for (const auto& page : pages_) {
    out << "  <page width=\"" << Format(page.width) << "\" height=\"" << Format(page.height) << "\" margin=\""
        << Format(page.margin) << "\">\n";
    for (const auto& band : page.bands) {
      out << "    <band kind=\"" << XmlEscape(band.kind) << "\" height=\"" << Format(band.height) << "\"";
      if (!band.dataset.empty()) out << " dataset=\"" << XmlEscape(band.dataset) << "\"";
      out << ">\n";
      for (const auto& o : band.objects) {
        // Indexed by kind, so the order must match the values of its enum.
        static const char* const kNames[] = {"text", "line", "rect", "picture"};
        out << "      <" << kNames[o.kind] << " left=\"" << Format(o.left) << "\" top=\"" << Format(o.top)
            << "\" width=\"" << Format(o.width) << "\" height=\"" << Format(o.height) << "\"";
        if (o.kind == TReportObject::Text) {
          out << " font=\"" << XmlEscape(o.font) << "\" size=\"" << Format(o.size) << "\" align=\"" << o.align << "\"";
          // Bold, frame and colour are left out when off or black, which is what ReadObject
          // assumes without them.
          if (o.bold) out << " bold=\"1\"";
          if (o.frame) out << " frame=\"1\"";
          if (o.color) out << " color=\"" << ColourText(o.color) << "\"";
          out << ">" << XmlEscape(o.text) << "</text>\n";
          continue;
        }
        // 0xFFFFFFFF must not reach ColourText, which would cut it to #FFFFFF and turn no fill
        // into white.
        if (o.fill != 0xFFFFFFFF) out << " fill=\"" << ColourText(o.fill) << "\"";
        if (!o.file.empty()) out << " file=\"" << XmlEscape(o.file) << "\"";
        out << " lineWidth=\"" << Format(o.lineWidth) << "\"/>\n";
      }
      out << "    </band>\n";
    }
    out << "  </page>\n";
  }
  out << "</report>\n";
  return out.str();
}

void TReport::SaveToFile(const std::string& path) const {
  std::string posix = winlayer::MapPath(path);
  // Written beside the target and then renamed over it, so the old file stays in place until the
  // new one takes its name in a single step.
  std::string temp = posix + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << SaveToText();
    if (!out) throw Exception("无法写入文件 " + path);
  }
  if (std::rename(temp.c_str(), posix.c_str()) != 0) {
    // The target still has its old contents here; only the temporary file has to go.
    std::remove(temp.c_str());
    throw Exception("无法写入文件 " + path);
  }
}

}  // namespace vcl
