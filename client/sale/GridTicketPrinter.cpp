// Grid mode of the ticket print dialog: the job reply's template is filled for every ticket,
// with its picture and its code inserted, and the grid prints it.
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "AppFiles.h"
#include "DebugLog.h"
#include "FoundationTexts.h"
#include "PrintProtocol.h"
#include "PrintTexts.h"
#include "ReplyTexts.h"
#include "TicketPrintDlg.h"

namespace {

constexpr const char* kTrace = "TicketPrintDlg";

// Makes text fit for an XML attribute or element. Each source character is looked at once, so the
// ampersand of a replacement is not escaped a second time.
std::string Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// A picture the server names must lie below the program folder: a relative path without a
// drive, a root or a step up.
bool IsPictureBelowProgram(const std::string& path) {
  if (path.empty() || path[0] == '\\' || path[0] == '/' || path.find(':') != std::string::npos) return false;
  size_t from = 0;
  // Compares whole pieces between separators, so "a/b.png" is tested as "a" and then "b.png", and
  // a name that merely contains the step is accepted. A path ending in a separator leaves from
  // equal to the size, where compare still works on an empty piece.
  while (from <= path.size()) {
    size_t cut = path.find_first_of("\\/", from);
    if (path.compare(from, cut == std::string::npos ? std::string::npos : cut - from, kParentFolderStep) == 0) return false;
    if (cut == std::string::npos) break;
    from = cut + 1;
  }
  return true;
}

std::string Attribute(CGridItem& item, const char* name) { return static_cast<LPCTSTR>(item.GetAttribute(name)); }

// Calls the control's method 8 with two strings. InvokeHelper takes variable arguments described
// by kTwoTexts, so the value must go in as a character pointer, not as a std::string.
void SetAttribute(CGridItem& item, const char* name, const std::string& value) {
  static const BYTE kTwoTexts[] = VTS_BSTR VTS_BSTR;
  BOOL done = FALSE;
  item.InvokeHelper(8, DISPATCH_METHOD, VT_BOOL, &done, kTwoTexts, name, value.c_str());
}

long ItemCount(CGridControl& grid) {
  static const BYTE kNone[] = VTS_NONE;
  long count = 0;
  grid.InvokeHelper(131, DISPATCH_METHOD, VT_I4, &count, kNone);
  return count;
}

}  // namespace

// An empty value or a lone join character is written as it is, so the fixed words of the item's
// template do not print around nothing. Otherwise the value replaces the placeholder: a template
// of "Row " and the placeholder with the value 12 gives "Row 12".
void CTicketPrintDlg::SetItemValue(CGridItem& item, const std::string& templateText, const std::string& value) {
  SetAttribute(item, kItemValueAttr,
               value.empty() || value == kJoinChar ? value : ReplaceAll(templateText, kValuePlaceholder, value));
}

// Uses m_imageText, which the caller must have set from the same item. False means only that the
// grid refused the document; a path that is turned down gives true, and the ticket prints without
// the picture.
bool CTicketPrintDlg::InsertImageDocument(const std::string& picture, const std::string& x, const std::string& y,
                                          const std::string& key) {
  if (!IsPictureBelowProgram(picture)) {
    LogTraceLevel3(kTrace, "image item at %s,%s: the picture is not below the program folder\n", x.c_str(), y.c_str());
    return true;  // nothing to insert
  }
  std::string inner = kImagePiece1 + Escape(GetAppDirectory() + picture) + kImagePiece2 + Escape(x) + kImagePiece3 +
                      Escape(y) + kImagePiece4 + Escape(key) + kImagePiece5;
  std::string document = kInsertHead + Escape(m_imageText) + inner + kInsertTail;
  bool loaded = m_grid.LoadDocument(document.c_str()) != FALSE;
  LogTraceLevel3(kTrace, "image inserted at %s,%s: %s\n", x.c_str(), y.c_str(), loaded ? "yes" : "no");
  return loaded;
}

// The control draws from the text and the kind it holds, so both are set before RenderCode, whose
// argument carries neither.
bool CTicketPrintDlg::PlaceCodeImage(const std::string& code, int x, int y) {
  m_codeControl.SetText(code.c_str());
  m_codeControl.SetKind(kCodeKindText);
  std::string rendered = static_cast<LPCTSTR>(m_codeControl.RenderCode(kRenderArgument));
  // Codes are never logged: their sizes only.
  LogTraceLevel3(kTrace, "code at %d,%d: %zu characters, rendered %zu\n", x, y, code.size(), rendered.size());
  return InsertCodeDocument(rendered, x, y, 4);
}

// Relies on m_codeText set by the caller for this item. An empty drawing counts as success, and
// the answer is that of LoadDocument alone, not of the call after it.
bool CTicketPrintDlg::InsertCodeDocument(const std::string& rendered, int x, int y, int kind) {
  if (rendered.empty()) {
    LogTraceLevel3(kTrace, "no code drawn at %d,%d\n", x, y);
    return true;
  }
  std::string inner = kCodePiece1 + std::to_string(x) + kCodePiece2 + std::to_string(y) + kCodePiece3 +
                      Escape(rendered) + (kind == 4 ? kCodeKind4Tail : "\"/>");
  std::string document = kInsertHead + Escape(m_codeText) + inner + kInsertTail;
  bool loaded = m_grid.LoadDocument(document.c_str()) != FALSE;
  static const BYTE kOneText[] = VTS_BSTR;
  BOOL done = FALSE;
  m_grid.InvokeHelper(83, DISPATCH_METHOD, VT_BOOL, &done, kOneText, kInsertOption);
  LogTraceLevel3(kTrace, "code inserted at %d,%d: %s\n", x, y, loaded ? "yes" : "no");
  return loaded;
}

// Prints what the grid holds at this moment, so the template must be loaded and filled first. The
// result stays FALSE unless the control reports otherwise.
bool CTicketPrintDlg::PrintCurrentTicket() {
  static const BYTE kOneText[] = VTS_BSTR;
  std::string options = kGridPrintPrefix + std::string(m_gridPrintTarget) + kGridPrintSuffix;
  BOOL printed = FALSE;
  m_grid.InvokeHelper(94, DISPATCH_METHOD, VT_BOOL, &printed, kOneText, options.c_str());
  return printed != FALSE;
}

void CTicketPrintDlg::PrintByGrid() {
  const size_t count = m_tickets.size();
  if (count == 0) return;
  const std::string* job = m_jobReply.field;
  // With this flag the codes come ready in list2; otherwise TicketCode builds each from the ticket
  // and its list1 entry. In that case list2 is not used, so the check below is given the ticket
  // count in its place.
  bool serverCodes = job[11] == kFlagOff;
  // Every list the run steps with the tickets must have an entry for each before the first prints.
  if (!ListsCover({{kListNameOrderKeys, m_orderKeys.size()},
                   {kListNameNumbers, m_jobReply.list1.size()},
                   {kListNameCodes, serverCodes ? m_jobReply.list2.size() : count}}))
    return;
  // This load also serves the first ticket, which is why the loop loads the template again only
  // from index 1 on.
  if (!m_grid.LoadDocument(m_template.c_str())) {
    LogTraceLevel3(kTrace, "the ticket template did not load\n");
    MessageBox(kMsgPrintReplyUnusable, kMessageCaption, MB_ICONWARNING);
    return;
  }
  PostProgress(1, 0);
  const LPARAM step = ProgressStep(count);
  PostProgress(1, step);
  auto key = m_orderKeys.begin();
  auto entry = m_jobReply.list1.begin();
  auto code = m_jobReply.list2.begin();
  WPARAM counter = 1;
  size_t index = 0;
  for (auto ticket = m_tickets.begin(); ticket != m_tickets.end(); ++ticket, ++index) {
    const std::string* t = ticket->field;
    // Each ticket starts from the template's own items: nothing inserted for the one before.
    bool ready = index == 0 || m_grid.LoadDocument(m_template.c_str());
    // Counted before anything is inserted, because every picture or code adds items to the grid.
    const long own = ItemCount(m_grid);
    std::string joined = t[3] + kJoinChar + t[4] + kJoinChar + t[5] + kJoinChar + t[6] + kJoinChar + t[7];
    // The order matters: entries 0 to 13 are written before the picture and code steps, 14 and 15
    // after them, and 13 is the order key that is traced. A new entry shifts these bounds. The
    // hand-over flag blanks ticket value 8.
    const std::pair<const char*, std::string> fields[] = {
        {kPrintFieldTicket3, t[3]},    {kPrintFieldTicket4, t[4]},   {kPrintFieldTicket5, t[5]},
        {kPrintFieldTicket6, t[6]},    {kPrintFieldTicket7, t[7]},   {kPrintFieldTicket8, m_handOver ? "" : t[8]},
        {kPrintFieldTicket9, t[9]},    {kPrintFieldTicket10, t[10]}, {kPrintFieldTicket12, t[12]},
        {kPrintFieldTicket13, t[13]},  {kPrintFieldAreaText, m_areaText}, {kPrintFieldTicket14, t[14]},
        {kPrintFieldListEntry, *entry}, {kPrintFieldOrderKey, *key}, {kPrintFieldJoined, joined},
        {kPrintFieldTicket11, t[11]}};
    // Inserted items come after the template's own and are not walked.
    for (long i = 0; ready && i < own; ++i) {
      // A false ends the whole run: the current ticket is not printed, and those before it keep
      // their marks in m_printed.
      if (!PumpMessages()) return;
      CGridItem item = m_grid.GetItem(i);
      std::string tpl = ReplaceAll(Attribute(item, kItemTemplateAttr), kEscapeText, kJoinChar);
      std::string value = ReplaceAll(Attribute(item, kItemValueAttr), kEscapeText, kJoinChar);
      // The cleaned value is written back for every item, so an item whose field name matches no
      // entry still shows its own text with the escape resolved.
      SetAttribute(item, kItemValueAttr, value);
      std::string name = Attribute(item, kItemFieldAttr);
      for (size_t f = 0; f < 14; ++f) {
        if (name != fields[f].first) continue;
        if (f == 13) LogTraceLevel3(kTrace, "ticket %s\n", key->c_str());
        SetItemValue(item, tpl, fields[f].second);
      }
      std::string kind = Attribute(item, kItemKindAttr), kindAlt = Attribute(item, kItemKindAttrAlt);
      if (kind == kFlagAlt || kindAlt == kFlagAlt) {
        m_imageText = static_cast<LPCTSTR>(item.GetText());
        std::string x = Attribute(item, kItemXAttr), y = Attribute(item, kItemYAttr);
        // A failure here makes ready false, which skips the code step, ends the walk over the
        // items and keeps this ticket from printing.
        ready = InsertImageDocument(job[4], x, y, *key);
      }
      if (kind == kCodeItemKind || kindAlt == kCodeItemKind) {
        m_codeText = static_cast<LPCTSTR>(item.GetText());
        std::string ticketCode = serverCodes ? *code : TicketCode(*entry, job[5], job[6], job[8], job[7], job[9], *ticket);
        ready = ready && PlaceCodeImage(ticketCode, std::atoi(Attribute(item, kItemXAttr).c_str()),
                                        std::atoi(Attribute(item, kItemYAttr).c_str()));
      }
      for (size_t f = 14; f < 16; ++f)
        if (name == fields[f].first) SetItemValue(item, tpl, fields[f].second);
    }
    ++counter;
    PostProgress(counter, step);
    // The iterators move on even when the ticket failed, so the next ticket still meets its own
    // key and entry. code moves only when list2 is in use, as it may be shorter otherwise.
    ++key;
    ++entry;
    if (serverCodes) ++code;
    // A ticket that could not be completed is not sent to the printer; it is marked unprinted and
    // the run goes on with the next one.
    m_printed[index] = ready && PrintCurrentTicket();
    if (!m_printed[index]) LogTraceLevel3(kTrace, "ticket %zu was not printed\n", index + 1);
  }
  PostProgress(0, 0);
}
