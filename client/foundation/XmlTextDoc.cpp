/*
 * Scans XML text in one forward pass into a flat table of element records, then finds, reads and
 * edits elements through those records. A record holds byte offsets into m_text and links to its
 * relatives by table position; position 0 is the document itself, so 0 also serves as "none" in
 * links and search results. The text in memory is in the ANSI code page: loading and saving
 * convert it when the declared encoding calls for it. LoadFile replaces the text but leaves the
 * records alone, so Parse must follow before elements are searched or edited. SetElementText
 * changes text and offsets together, which spares a new parse.
 */
#include "XmlTextDoc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "AppFiles.h"
#include "StartupTexts.h"
#include "windows.h"

namespace {

// Bytes from 0x80 up pass without being decoded, so names outside ASCII are accepted as they
// stand. The parameter is unsigned because std::isalpha is undefined for a negative char.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns from itself when no name character stands there; callers detect a missing name that way.
// A leading digit is accepted here, so a caller that cares must test IsNameStart first.
size_t NameEnd(const std::string& text, size_t from) {
  while (from < text.size() && IsNameChar(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

// End of a tag (one past its '>'), honouring quoted attribute values; npos when it never ends.
size_t TagEnd(const std::string& text, size_t from) {
  // Holds the quote character that is open, so the other kind of quote and any '>' inside the
  // value are plain text. For <a b=">"> scanned from 1, the '>' at 6 is passed over and the result
  // is 9.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string::npos;
}

// Reads errno, so callers set it to 0 before the file call. EIO stands in when nothing set it, as
// with a null path. The text is cut at a line break to keep the result on one line.
CString ErrorText() {
  std::string text = std::strerror(errno ? errno : EIO);
  size_t cut = text.find_first_of("\r\n");
  if (cut != std::string::npos) text.resize(cut);
  return CString(text);
}

// Compares the first length bytes and no more; the caller must check that the names also end
// there.
bool EqualNames(const char* a, const char* b, size_t length, bool ignoreCase) {
  return ignoreCase ? strncasecmp(a, b, length) == 0 : std::strncmp(a, b, length) == 0;
}

// Example: U+4E2D takes the three-byte branch and gives E4 B8 AD.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A code point in the ANSI code page; false when it has no form there.
bool CodePointToAnsi(uint32_t code, std::string& out) {
  // Zero would end the C strings this text passes through, and a surrogate half is not a character
  // on its own.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  WCHAR wide[2];
  int units = 1;
  if (code >= 0x10000) {
    // Windows wants characters above U+FFFF as a surrogate pair: U+1F600 leaves 0xF600 after the
    // subtraction, which gives D83D and DE00.
    wide[0] = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
    wide[1] = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    units = 2;
  } else {
    wide[0] = static_cast<WCHAR>(code);
  }
  char bytes[16];
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, wide, units, bytes, sizeof(bytes), nullptr, &usedDefault);
  // A substituted default character counts as failure, so each caller picks its own fallback:
  // UnescapeText keeps the reference as written, Utf8ToAnsi puts a '?'.
  if (n <= 0 || usedDefault) return false;
  out.append(bytes, n);
  return true;
}

// The raw value of an attribute of a start tag or processing instruction ("<name a='1' ...>").
bool FindAttribute(const std::string& tag, const char* name, bool ignoreCase, std::string* value) {
  size_t i = tag.compare(0, 2, "<?") == 0 ? 2 : 1;
  i = NameEnd(tag, i);
  size_t wanted = std::strlen(name);
  while (i < tag.size()) {
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    size_t nameStart = i;
    i = NameEnd(tag, i);
    // The '/', '?' or '>' that closes a tag is no name character, so the search of a tag without
    // the attribute ends here.
    if (i == nameStart) return false;
    size_t nameLength = i - nameStart;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') return false;
    ++i;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return false;
    char quote = tag[i++];
    size_t close = tag.find(quote, i);
    if (close == std::string::npos) return false;
    if (nameLength == wanted && EqualNames(tag.c_str() + nameStart, name, wanted, ignoreCase)) {
      *value = tag.substr(i, close - i);
      return true;
    }
    // Going on behind the closing quote keeps text inside a value from being taken for an
    // attribute name.
    i = close + 1;
  }
  return false;
}

}  // namespace

CXmlTextDoc::CXmlTextDoc(const char* text) {
  if (text) m_text = text;
  Parse();
}

CXmlTextDoc::~CXmlTextDoc() {
  for (ElementRecord* segment : m_segments) delete[] segment;
}

CXmlTextDoc::ElementRecord& CXmlTextDoc::Rec(uint32_t position) {
  // Unchecked: position must be below the reserved capacity. The reference dies when Reserve
  // replaces its segment, so take it after adding records, not before.
  return m_segments[position / kSegmentSize][position % kSegmentSize];
}

const CXmlTextDoc::ElementRecord& CXmlTextDoc::Rec(uint32_t position) const {
  return m_segments[position / kSegmentSize][position % kSegmentSize];
}

const CXmlTextDoc::ElementRecord* CXmlTextDoc::Record(int position) const {
  if (position < 0 || static_cast<uint32_t>(position) >= m_used) return nullptr;
  return &Rec(static_cast<uint32_t>(position));
}

// Makes room for count records, or for half as many again as are used when count is 0; it does not
// shrink. All segments but the last are full size: kSegmentSize + 10 records need one full segment
// and one of 10. A short last segment is copied into a larger one when the table grows, while full
// segments stay where they are.
bool CXmlTextDoc::Reserve(uint32_t count) {
  if (count == 0) count = m_used + m_used / 2;
  if (count <= m_capacity) return true;
  uint32_t segments = (count + kSegmentSize - 1) / kSegmentSize;
  if (m_segments.capacity() < segments) m_segments.reserve(segments * 2 + 4);
  for (uint32_t i = 0; i < segments; ++i) {
    uint32_t wanted = i + 1 < segments ? kSegmentSize : count - i * kSegmentSize;
    uint32_t have = i < m_segments.size() ? m_segmentSizes[i] : 0;
    if (have >= wanted) continue;
    ElementRecord* grown = new ElementRecord[wanted]();
    if (have) std::memcpy(grown, m_segments[i], have * sizeof(ElementRecord));
    if (i < m_segments.size()) {
      delete[] m_segments[i];
      m_segments[i] = grown;
      m_segmentSizes[i] = wanted;
    } else {
      m_segments.push_back(grown);
      m_segmentSizes.push_back(wanted);
    }
  }
  m_capacity = count;
  return true;
}

uint32_t CXmlTextDoc::NewRecord(uint32_t parent) {
  // The extra 1 matters for a tiny table: with one record used, half of it rounds to 0 and the
  // table would not grow.
  if (m_used >= m_capacity) Reserve(m_used + m_used / 2 + 1);
  uint32_t position = m_used++;
  ElementRecord& r = Rec(position);
  // Segments are kept from one parse to the next, so the slot may still hold an old element.
  r = ElementRecord{};
  r.flags = Rec(0).flags & 0xFFFF;
  AppendChild(parent, position);
  return position;
}

// Links child as the last child of parent in constant time, because the first child's prevSibling
// points to the last child. For children 2, 3 and 5 the prevSibling values are 5, 2 and 3, and 5
// has nextSibling 0. A backward walk must therefore stop at kFlagFirstChild. The child's old
// sibling links are overwritten.
void CXmlTextDoc::AppendChild(uint32_t parent, uint32_t child) {
  ElementRecord& p = Rec(parent);
  ElementRecord& c = Rec(child);
  c.parent = parent;
  c.nextSibling = 0;
  if (!p.firstChild) {
    p.firstChild = child;
    c.flags |= kFlagFirstChild;
    c.prevSibling = child;
    return;
  }
  c.flags &= ~kFlagFirstChild;
  ElementRecord& first = Rec(p.firstChild);
  uint32_t last = first.prevSibling;
  Rec(last).nextSibling = child;
  c.prevSibling = last;
  first.prevSibling = child;
}

// Flags both the document and the element, which is 0 when none is open. Only the first message is
// kept, since later errors often follow from it.
void CXmlTextDoc::MarkError(uint32_t element, const CString& text) {
  Rec(0).flags |= kFlagNotWellFormed;
  Rec(element).flags |= kFlagError;
  if (m_parseErrors.IsEmpty()) m_parseErrors = text;
}

// The name is not stored but read from m_text at the record's offset, and each call copies the
// whole text first. The document record has no tag and gives an empty string.
CString CXmlTextDoc::GetTagName(int position) const {
  const ElementRecord* r = Record(position);
  if (!r || position == 0) return CString();
  std::string text(m_text.GetString(), m_text.GetLength());
  size_t end = NameEnd(text, r->start + 1);
  return CString(text.substr(r->start + 1, end - r->start - 1));
}

// An element left open: it ends with its start tag and its children follow it as siblings.
void CXmlTextDoc::CloseUnclosed(uint32_t position, const char* errorFormat) {
  ElementRecord& r = Rec(position);
  uint32_t startTag = r.tagLengths & kStartTagMask;
  r.flags |= kFlagMissingEnd;
  r.length = startTag;
  uint32_t child = r.firstChild;
  r.firstChild = 0;
  while (child) {
    // Read before AppendChild, which clears this link. In <a><b><c/></a> the unclosed b hands c to
    // a, where it follows b.
    uint32_t next = Rec(child).nextSibling;
    AppendChild(r.parent, child);
    child = next;
  }
  // The faulty spot may lie in content that now belongs to the parent, so the mark goes up with
  // it.
  if (r.flags & kFlagError) Rec(r.parent).flags |= kFlagError;
  Rec(0).flags |= kFlagNotWellFormed;
  if (m_parseErrors.IsEmpty()) {
    CString name = GetTagName(static_cast<int>(position));
    CString message;
    // Compares pointers, not characters, so callers must pass the constant itself. The two formats
    // take different arguments: a start offset here, the text of the start tag below.
    if (errorFormat == kXmlErrUnclosed) {
      message.Format(kXmlErrUnclosed, name.GetString(), static_cast<int>(r.start));
    } else {
      CString tag = m_text.Mid(static_cast<int>(r.start), static_cast<int>(startTag));
      message.Format(kXmlErrUnclosedAtEnd, name.GetString(), tag.GetString());
    }
    m_parseErrors = message;
  }
}

bool CXmlTextDoc::Parse() {
  // The outcome of the last file operation stays in front; errors of an earlier parse do not.
  CString kept = m_fileResult;
  m_parentPos = m_currentPos = m_childPos = 0;
  m_nodeType = 0;
  m_nodeOffset = m_nodeLength = 0;
  for (void*& slot : m_nameIndex) slot = nullptr;
  m_parseErrors.Empty();
  // Slot 0 is the document record, so the first element gets position 1.
  m_used = 1;
  const std::string text(m_text.GetString(), static_cast<size_t>(m_text.GetLength()));
  // A first guess of one element per 64 bytes, plus 8: 6400 bytes reserve 108 records. NewRecord
  // grows the table when the guess is too low. Rec(0) below needs this call to have run.
  Reserve(static_cast<uint32_t>(text.size() / 64 + 8));
  Rec(0) = ElementRecord{};
  Rec(0).flags = m_flags & 0xFFFF;

  if (text.empty()) {
    m_parseErrors = kXmlErrEmpty;
  } else {
    // Positions of the elements still open, innermost last. With none open, current() gives 0, so
    // top-level elements become children of the document record.
    std::vector<uint32_t> open;
    open.reserve(6);
    size_t i = 0;
    auto current = [&open]() { return open.empty() ? 0u : open.back(); };
    while (i < text.size()) {
      // Character data between tags gets no record; it stays reachable through the offsets of the
      // element around it.
      size_t lt = text.find('<', i);
      if (lt == std::string::npos) break;
      i = lt;
      auto errorNode = [&](const char* what) {
        CString message;
        message.Format("%s at offset %d", what, static_cast<int>(lt));
        MarkError(current(), message);
      };
      // Comments and CDATA sections also begin with "<!", so both are tested before the general
      // declaration. Skipping them whole keeps markup inside them from creating elements.
      if (text.compare(i, 4, "<!--") == 0) {
        size_t end = text.find("-->", i + 4);
        if (end == std::string::npos) { errorNode("Unterminated comment"); break; }
        i = end + 3;
      } else if (text.compare(i, 9, "<![CDATA[") == 0) {
        size_t end = text.find("]]>", i + 9);
        if (end == std::string::npos) { errorNode("Unterminated CDATA section"); break; }
        i = end + 3;
      } else if (text.compare(i, 2, "<!") == 0) {
        // A document type declaration, with its internal subset in brackets.
        size_t j = i + 2;
        // A '>' ends the declaration only outside quotes and brackets: in <!DOCTYPE a [<!ENTITY b
        // "x">]> the first '>' is at depth 1 and the last at depth 0. The declared entities are
        // not read.
        int depth = 0;
        char quote = 0;
        for (; j < text.size(); ++j) {
          char c = text[j];
          if (quote) { if (c == quote) quote = 0; }
          else if (c == '"' || c == '\'') quote = c;
          else if (c == '[') ++depth;
          else if (c == ']') --depth;
          else if (c == '>' && depth <= 0) break;
        }
        if (j >= text.size()) { errorNode("Unterminated declaration"); break; }
        i = j + 1;
      } else if (text.compare(i, 2, "<?") == 0) {
        size_t end = text.find("?>", i + 2);
        if (end == std::string::npos) { errorNode("Unterminated processing instruction"); break; }
        i = end + 2;
      } else if (text.compare(i, 2, "</") == 0) {
        size_t nameEnd = NameEnd(text, i + 2);
        size_t end = TagEnd(text, nameEnd);
        // A nameless end tag is skipped and the scan goes on; one without '>' stops it, and the
        // elements still open are closed after the loop.
        if (nameEnd == i + 2 || end == std::string::npos) { errorNode("Malformed end tag"); if (end == std::string::npos) break; i = end; continue; }
        std::string name = text.substr(i + 2, nameEnd - i - 2);
        size_t match = open.size();
        // Searches from the innermost open element outwards. An end tag that matches none is
        // reported and closes nothing.
        for (size_t k = open.size(); k-- > 0;) {
          if (NameMatches(open[k], name.c_str(), name.size())) { match = k; break; }
        }
        if (match == open.size()) {
          CString message;
          message.Format(kXmlErrMismatch, name.c_str(), current() ? GetTagName(static_cast<int>(current())).GetString() : "");
          MarkError(current(), message);
        } else {
          // Elements opened inside the match lack their end tags and are closed innermost first,
          // so children move up level by level. In <a><b><c><d/></a>, d goes to b and then b hands
          // c and d to a, leaving b, c and d as siblings.
          while (open.size() > match + 1) {
            CloseUnclosed(open.back(), kXmlErrUnclosed);
            open.pop_back();
          }
          ElementRecord& r = Rec(open.back());
          r.length = static_cast<uint32_t>(end - r.start);
          // The end tag's length sits in the bits from 22 up, above the start tag's; "</a>" stores
          // 4 there. It stays 0 for an empty-element tag or a missing end tag, which
          // SetElementText relies on.
          r.tagLengths = (r.tagLengths & 0x3FFFFF) | (static_cast<uint32_t>(end - i) << 22);
          open.pop_back();
        }
        i = end;
      } else if (i + 1 < text.size() && IsNameStart(static_cast<unsigned char>(text[i + 1]))) {
        size_t end = TagEnd(text, i + 1);
        if (end == std::string::npos) { errorNode("Unterminated start tag"); break; }
        uint32_t position = NewRecord(current());
        ElementRecord& r = Rec(position);
        r.start = static_cast<uint32_t>(i);
        r.tagLengths = (r.tagLengths & ~kStartTagMask) | (static_cast<uint32_t>(end - i) & kStartTagMask);
        // The character before '>' decides: <a/> is complete with length 4, while <a b="x/"> has a
        // quote there and stays open.
        if (text[end - 2] == '/') r.length = static_cast<uint32_t>(end - i);
        else open.push_back(position);
        i = end;
      } else {
        errorNode("Malformed markup");
        // Steps over the lone '<' so that the scan can resume behind it.
        i += 1;
      }
    }
    while (!open.empty()) {
      CloseUnclosed(open.back(), kXmlErrUnclosedAtEnd);
      open.pop_back();
    }
    Rec(0).length = static_cast<uint32_t>(text.size());
    if (!Rec(0).firstChild) {
      if (m_parseErrors.IsEmpty()) m_parseErrors = kXmlErrNoRoot;
    } else if (Rec(Rec(0).firstChild).nextSibling) {
      if (m_parseErrors.IsEmpty()) m_parseErrors = kXmlErrManyRoots;
    }
  }
  if (!kept.IsEmpty()) m_result = m_parseErrors.IsEmpty() ? kept : kept + kXmlErrSeparator + m_parseErrors;
  else m_result = m_parseErrors;
  const ElementRecord& doc = Rec(0);
  // A missing root or a second one sets a message but no flag, so both are tested here. The
  // records stay usable after a false result.
  return !(doc.flags & kFlagNotWellFormed) && doc.firstChild && !Rec(doc.firstChild).nextSibling;
}

bool CXmlTextDoc::NameMatches(uint32_t position, const char* name, size_t length) const {
  const ElementRecord& r = Rec(position);
  const char* tag = m_text.GetString() + r.start + 1;
  size_t available = static_cast<size_t>(m_text.GetLength()) - r.start - 1;
  if (available < length) return false;
  if (!EqualNames(tag, name, length, (m_flags & kFlagIgnoreCase) != 0)) return false;
  // The whole name: a longer tag name that starts with it does not count.
  return length == available || !IsNameChar(static_cast<unsigned char>(tag[length]));
}

// Starts behind the sibling after, or at the parent's first child when after is 0; a valid after
// makes parent irrelevant. Feeding each result back as after walks all matches until 0 comes back.
// A null or empty name matches any element.
int CXmlTextDoc::FindChild(int after, int parent, const char* name) {
  uint32_t candidate = 0;
  if (after > 0 && static_cast<uint32_t>(after) < m_used) candidate = Rec(after).nextSibling;
  else if (parent >= 0 && static_cast<uint32_t>(parent) < m_used) candidate = Rec(parent).firstChild;
  size_t length = name ? std::strlen(name) : 0;
  for (; candidate; candidate = Rec(candidate).nextSibling)
    if (length == 0 || NameMatches(candidate, name, length)) return static_cast<int>(candidate);
  return 0;
}

// Refuses the document record and unknown positions, leaving the current selection as it was.
bool CXmlTextDoc::SelectElement(int position) {
  if (position <= 0 || static_cast<uint32_t>(position) >= m_used) return false;
  m_currentPos = static_cast<uint32_t>(position);
  m_parentPos = Rec(m_currentPos).parent;
  m_childPos = 0;
  return true;
}

// Replaces an element's whole content with escaped text and moves the affected offsets along. In
// <a>old</a> the content length is 10 - 3 - 4 = 3; the text a<b becomes the 6 bytes a&lt;b, so
// growth is 3 and the length 13.
bool CXmlTextDoc::SetElementText(const char* text, int position) {
  if (position <= 0 || static_cast<uint32_t>(position) >= m_used) return false;
  ElementRecord& r = Rec(static_cast<uint32_t>(position));
  // Replacing the content would remove child elements whose records remain in the table.
  if (r.firstChild) return false;
  std::string doc(m_text.GetString(), static_cast<size_t>(m_text.GetLength()));
  std::string escaped = EscapeText(text ? text : "").GetString();
  uint32_t startTag = r.tagLengths & kStartTagMask;
  int32_t endTag = static_cast<int32_t>(r.tagLengths) >> 22;
  int64_t growth = 0;
  if (endTag > 0) {
    size_t contentStart = r.start + startTag;
    size_t contentLength = r.length - startTag - static_cast<uint32_t>(endTag);
    doc.replace(contentStart, contentLength, escaped);
    growth = static_cast<int64_t>(escaped.size()) - static_cast<int64_t>(contentLength);
  } else {
    // An empty-element tag, or a start tag whose end tag is missing: start tag, text, end tag.
    std::string name = GetTagName(position).GetString();
    size_t tagEnd = r.start + startTag;
    std::string insert = escaped + "</" + name + ">";
    // The tag's closing slash goes, and with it any more slashes and blanks before its ">" that
    // the lenient scan let through ("<x//>"): left in, they would break the start tag.
    size_t cut = tagEnd >= 1 ? tagEnd - 1 : tagEnd;
    while (cut > r.start + 1 && (doc[cut - 1] == '/' || doc[cut - 1] == ' ' || doc[cut - 1] == '\t' ||
                                 doc[cut - 1] == '\r' || doc[cut - 1] == '\n')) {
      --cut;
    }
    // Trailing blanks alone, as in <x >, do no harm and stay. For <x/> the one slash is removed,
    // giving <x>; adding hi</x> then makes growth -1 + 6 = 5 and the length 4 + 5 = 9.
    if (cut + 1 < tagEnd && doc.find('/', cut) < tagEnd - 1) {
      size_t removed = tagEnd - 1 - cut;
      doc.erase(cut, removed);
      startTag -= static_cast<uint32_t>(removed);
      tagEnd -= removed;
      growth -= static_cast<int64_t>(removed);
    }
    doc.insert(tagEnd, insert);
    growth += static_cast<int64_t>(insert.size());
    r.tagLengths = (r.tagLengths & ~kStartTagMask & 0x3FFFFFu) | (startTag & kStartTagMask) |
                   (static_cast<uint32_t>(name.size() + 3) << 22);
    r.flags &= ~kFlagMissingEnd;
  }
  r.length = static_cast<uint32_t>(static_cast<int64_t>(r.length) + growth);
  // Clears the element's own mark; the document's kFlagNotWellFormed stays until the next Parse.
  r.flags &= ~kFlagError;
  // Records are created in the order of their start tags, so the elements behind the edit are
  // exactly those at higher positions. The signed sum lets a shorter text move them back.
  for (uint32_t p = static_cast<uint32_t>(position) + 1; p < m_used; ++p)
    Rec(p).start = static_cast<uint32_t>(static_cast<int64_t>(Rec(p).start) + growth);
  // Ancestors contain the edit, so they grow but do not move. The walk stops at the document
  // record, whose length is set from the new text.
  for (uint32_t a = r.parent; a; a = Rec(a).parent)
    Rec(a).length = static_cast<uint32_t>(static_cast<int64_t>(Rec(a).length) + growth);
  Rec(0).length = static_cast<uint32_t>(doc.size());
  m_text = CString(doc);
  return true;
}

// A missing attribute and one with an empty value both give an empty string.
CString CXmlTextDoc::AttributeIn(uint32_t tagStart, uint32_t tagLength, const char* name) const {
  std::string tag(m_text.GetString() + tagStart, tagLength);
  std::string value;
  if (!FindAttribute(tag, name, (m_flags & kFlagIgnoreCase) != 0, &value)) return CString();
  return UnescapeText(value.c_str(), static_cast<int>(value.size()));
}

CString CXmlTextDoc::GetAttribute(const char* name) {
  if (!m_currentPos || !name) return CString();
  const ElementRecord& r = Rec(m_currentPos);
  return AttributeIn(r.start, r.tagLengths & kStartTagMask, name);
}

// Escapes both kinds of quote, so the result fits element text and attribute values alike. Text
// that is already escaped gets escaped again: &lt; becomes &amp;lt;.
CString CXmlTextDoc::EscapeText(const char* text) {
  std::string out;
  if (!text) return CString();
  size_t length = std::strlen(text);
  out.reserve(length + length / 10 + 7);
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += *p;
    }
  }
  return CString(out);
}

// Decodes in one pass, so &amp;lt; gives &lt; and not '<'. A negative length means up to the
// terminator. An unknown or unfinished reference stays as written.
CString CXmlTextDoc::UnescapeText(const char* text, int length) {
  if (!text) return CString();
  size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  static const struct {
    const char* name;
    char c;
  } entities[] = {{"lt;", '<'}, {"amp;", '&'}, {"gt;", '>'}, {"apos;", '\''}, {"quot;", '"'}};
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    if (i + 1 < size && text[i + 1] == '#') {
      bool hex = i + 2 < size && (text[i + 2] == 'x' || text[i + 2] == 'X');
      size_t j = i + (hex ? 3 : 2);
      uint32_t code = 0;
      size_t digits = 0;
      // Reads up to eight digits so that the test below can tell that there are more than seven;
      // code still fits in 32 bits. For &#65; it becomes 6, then 65, and j stops at the ';'.
      while (j < size && digits <= 7 && (hex ? std::isxdigit(static_cast<unsigned char>(text[j])) : std::isdigit(static_cast<unsigned char>(text[j])))) {
        char c = text[j];
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
        ++j;
        ++digits;
      }
      std::string converted;
      if (digits > 0 && digits <= 7 && j < size && text[j] == ';' && CodePointToAnsi(code, converted)) {
        out += converted;
        i = j;
        continue;
      }
      out += '&';
      continue;
    }
    bool matched = false;
    for (const auto& e : entities) {
      size_t n = std::strlen(e.name);
      if (i + 1 + n <= size && std::strncmp(text + i + 1, e.name, n) == 0) {
        out += e.c;
        // The names include their ';', so this lands on it and the loop's own step passes it.
        i += n;
        matched = true;
        break;
      }
    }
    if (!matched) out += '&';
  }
  return CString(out);
}

CString CXmlTextDoc::Utf8ToAnsi(const char* text) {
  if (!text) return CString();
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned char lead = *p;
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++p;
      continue;
    }
    int extra = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    uint32_t code = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : lead & 0x1F;
    bool valid = extra > 0;
    int used = 1;
    for (int k = 0; valid && k < extra; ++k) {
      // The terminator is no continuation byte, so a sequence cut off at the end of the text stops
      // here without reading further.
      unsigned char next = p[used];
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code = (code << 6) | (next & 0x3F);
      ++used;
    }
    // Overlong forms are not characters either.
    static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused. Testing valid first
    // keeps extra from indexing with -1.
    if (valid && code < minimum[extra]) valid = false;
    std::string converted;
    if (valid && CodePointToAnsi(code, converted)) {
      out += converted;
      p += used;
    } else {
      out += '?';
      // A well-formed character without an ANSI form becomes one '?' for all its bytes. In a
      // broken sequence only the lead is skipped: E4 B8 before a blank gives two.
      p += valid ? used : 1;
    }
  }
  return CString(out);
}

CString CXmlTextDoc::AnsiToUtf8(const char* text) {
  if (!text) return CString();
  std::string out;
  const char* p = text;
  while (*p) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      out += *p++;
      continue;
    }
    size_t available = std::strlen(p);
    bool done = false;
    // Tries longer and longer pieces until one converts to a single character;
    // MB_ERR_INVALID_CHARS makes an incomplete piece fail instead of yielding a substitute. The
    // bound by available keeps a lead byte at the end from reading past the text.
    for (int n = 1; n <= 5 && static_cast<size_t>(n) <= available && !done; ++n) {
      WCHAR wide[4];
      int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, p, n, wide, 4);
      if (units <= 0) continue;
      uint32_t code = wide[0];
      if (units == 2 && code >= 0xD800 && code < 0xDC00 && wide[1] >= 0xDC00 && wide[1] < 0xE000)
        code = 0x10000 + ((code - 0xD800) << 10) + (wide[1] - 0xDC00);
      else if (units != 1)
        continue;
      AppendUtf8(out, code);
      p += n;
      done = true;
    }
    if (!done) {
      out += '?';
      ++p;
    }
  }
  return CString(out);
}

// Looks only at the first '<' in the text, which must open a processing instruction; otherwise, or
// without an encoding attribute, the result is empty.
CString CXmlTextDoc::ReadEncoding(const char* text) {
  if (!text) return CString();
  const char* lt = std::strchr(text, '<');
  if (!lt || lt[1] != '?') return CString();
  const char* close = std::strstr(lt + 2, "?>");
  if (!close) return CString();
  std::string declaration(lt, static_cast<size_t>(close - lt));
  std::string value;
  if (!FindAttribute(declaration, "encoding", false, &value)) return CString();
  return CString(value);
}

namespace {
// No declared encoding counts as UTF-8, the XML default. Only the length of kUtf8Name is compared,
// so a longer name that begins with it matches too.
bool IsUtf8Name(const CString& encoding) {
  return encoding.IsEmpty() || strncasecmp(encoding.GetString(), kUtf8Name, std::strlen(kUtf8Name)) == 0;
}
}  // namespace

// On failure the old text stays. On success the records still describe the old text until Parse
// runs, and Parse puts m_fileResult in front of its own messages.
bool CXmlTextDoc::LoadFile(const char* path, CString* result) {
  std::string bytes;
  errno = 0;
  if (!path || !ReadWholeFile(path, &bytes)) {
    m_result = ErrorText();
    m_fileResult = m_result;
    if (result) *result = m_result;
    return false;
  }
  m_text = CString(bytes);
  // The declaration itself is not changed, so SaveFile reads the same encoding from it and
  // converts back. Characters that became '?' here are saved as '?'.
  if (IsUtf8Name(ReadEncoding(m_text))) m_text = Utf8ToAnsi(m_text);
  m_result.Format(kFileResultFormat, static_cast<int>(bytes.size()));
  m_fileResult = m_result;
  if (result) *result = m_result;
  return true;
}

bool CXmlTextDoc::SaveFile(const char* path, CString* result) {
  std::string bytes = IsUtf8Name(ReadEncoding(m_text)) ? std::string(AnsiToUtf8(m_text).GetString())
                                                        : std::string(m_text.GetString());
  errno = 0;
  bool ok = path && WriteWholeFile(path, &bytes);
  if (ok) m_result.Format(kFileResultFormat, static_cast<int>(bytes.size()));
  else m_result = ErrorText();
  m_fileResult = m_result;
  if (result) *result = m_result;
  return ok;
}
