// Edits an XML file as text: the elements of the one string are indexed in fixed records, an
// element's content is replaced in place, and everything outside it keeps its own layout.
#pragma once

#include <cstdint>
#include <vector>

#include "afxstr.h"

class CXmlTextDoc {
 public:
  static constexpr uint32_t kFlagIgnoreCase = 8;
  static constexpr uint32_t kFlagFirstChild = 0x80000;
  static constexpr uint32_t kFlagMissingEnd = 0x100000;
  static constexpr uint32_t kFlagError = 0x200000;
  static constexpr uint32_t kFlagNotWellFormed = 0x800000;
  static constexpr uint32_t kStartTagMask = 0x2FFFFF;

  // 32 bytes: offsets and positions of one element.
  struct ElementRecord {
    uint32_t start;
    uint32_t length;
    uint32_t tagLengths;
    uint32_t flags;
    uint32_t parent;
    uint32_t firstChild;
    uint32_t nextSibling;
    uint32_t prevSibling;  // the first child holds the last sibling
  };

  explicit CXmlTextDoc(const char* text = nullptr);
  ~CXmlTextDoc();
  CXmlTextDoc(const CXmlTextDoc&) = delete;
  CXmlTextDoc& operator=(const CXmlTextDoc&) = delete;

  // Replaces the text with the file's; the caller parses afterwards.
  bool LoadFile(const char* path, CString* result = nullptr);
  // Writes through a temporary file and a rename, so a failed write keeps the old file.
  bool SaveFile(const char* path, CString* result = nullptr);
  bool Parse();

  // Position of the first element named name (any for an empty name) among the siblings after
  // position after, or among the children of parent (0: the document); 0 when none.
  int FindChild(int after, int parent, const char* name);
  // Replaces a leaf element's content by the escaped text.
  bool SetElementText(const char* text, int position);
  // Makes an element the current one (for GetAttribute); false for a position not in use.
  bool SelectElement(int position);
  CString GetAttribute(const char* name);

  static CString EscapeText(const char* text);
  static CString UnescapeText(const char* text, int length = -1);
  static CString Utf8ToAnsi(const char* text);
  static CString AnsiToUtf8(const char* text);
  static CString ReadEncoding(const char* text);

  const CString& GetText() const { return m_text; }
  const CString& GetResult() const { return m_result; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  const ElementRecord* Record(int position) const;
  int UsedRecords() const { return static_cast<int>(m_used); }
  // Tag name of the element at position.
  CString GetTagName(int position) const;

 private:
  static constexpr uint32_t kSegmentSize = 65536;

  ElementRecord& Rec(uint32_t position);
  const ElementRecord& Rec(uint32_t position) const;
  bool Reserve(uint32_t count);
  uint32_t NewRecord(uint32_t parent);
  void AppendChild(uint32_t parent, uint32_t child);
  void CloseUnclosed(uint32_t position, const char* errorFormat);
  void MarkError(uint32_t element, const CString& text);
  bool NameMatches(uint32_t position, const char* name, size_t length) const;
  CString AttributeIn(uint32_t tagStart, uint32_t tagLength, const char* name) const;

  CString m_text;
  CString m_result;
  uint32_t m_parentPos = 0;
  uint32_t m_currentPos = 0;
  uint32_t m_childPos = 0;
  uint32_t m_used = 0;
  int m_nodeType = 0;
  uint32_t m_nodeOffset = 0;
  uint32_t m_nodeLength = 0;
  uint32_t m_flags = 0;
  void* m_nameIndex[7] = {};
  std::vector<ElementRecord*> m_segments;
  std::vector<uint32_t> m_segmentSizes;
  uint32_t m_capacity = 0;
  CString m_parseErrors;
  CString m_fileResult;
};
