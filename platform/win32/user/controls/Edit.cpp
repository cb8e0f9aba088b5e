// The Edit class: single-line and multi-line text entry with a caret and a selection.
// Text is UTF-8; positions (EM_GETSEL, EM_SETSEL) count bytes, as an ANSI edit counts the bytes of
// its code page, and never fall inside a character. The text limit counts characters: the limits
// the programs set are characters the operator types, and in bytes of UTF-8 a twenty-character
// limit would hold six Chinese characters. WM_CHAR carries a code point.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

// Keeps the text, selection and scroll position of an edit in an EditState and changes them in
// answer to window messages. Typed input passes through FilterInput, and replacement of the
// selection through ReplaceSelection, which enforces the limit and saves the undo text. Changed
// then copies the text to the window, scrolls, places the caret, repaints and, when asked,
// notifies the parent. Moves of the caret go through SetSelection, which does the same without a
// text change. Stored offsets refer to the real text; drawing and measuring convert them with
// DisplayOffset, because a password is shown as other characters.
constexpr size_t kDefaultLimit = 0x7FFFFFFE;

// Offsets in anchor and caret are bytes into text and must lie on character boundaries; code that
// replaces the text has to reset both. The limit counts characters, and a passwordChar of 0 means
// the text is shown as it is.
struct EditState {
  std::string text;
  size_t anchor = 0;  // the fixed end of the selection
  size_t caret = 0;   // the moving end
  size_t limit = kDefaultLimit;
  char passwordChar = 0;
  bool modified = false;
  bool focused = false;
  std::string undoText;
  bool canUndo = false;
  int scrollX = 0;
};

// A process-wide clipboard for cut, copy and paste between edits.
std::string& Clipboard() {
  // Allocated once and never freed, so it remains usable while other static objects are being
  // destroyed at exit.
  static auto* text = new std::string;
  return *text;
}

size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }
bool IsMultiLine(HWND window) { return (StyleOf(window) & ES_MULTILINE) != 0; }
bool IsReadOnly(HWND window) { return (StyleOf(window) & ES_READONLY) != 0; }

// Keeps the window table's copy of the text in step, for code that reads it there.
void SyncWindowText(HWND window, const EditState& s) {
  // Calls DefWindowProcA directly, since sending WM_SETTEXT to the window would reach EditProc,
  // which resets the selection and calls Changed again.
  DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

int Extent(HDC hdc, const std::string& text, size_t from, size_t to);
std::string DisplayText(const EditState& s);

// The caret where the edit draws it, measured with the edit's font.
void UpdateCaret(HWND window, const EditState& s) {
  // The system caret exists only between WM_SETFOCUS and WM_KILLFOCUS, so there is nothing to
  // place without the focus.
  if (!s.focused) return;
  // The search starts one byte before the caret, so a line break right after the caret does not
  // count as the start of its line. At offset 0 that subtraction would underflow.
  size_t lineStart = s.caret == 0 ? std::string::npos : s.text.rfind('\n', s.caret - 1);
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  int line = static_cast<int>(std::count(s.text.begin(), s.text.begin() + s.caret, '\n'));
  int width = 0;
  if (HDC hdc = GetDC(window)) {
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
    std::string before = s.text.substr(lineStart, s.caret - lineStart);
    // A password is measured as its mask characters, one for each character before the caret, not
    // by the hidden text.
    std::string shown = s.passwordChar ? std::string(CountChars(before), s.passwordChar) : before;
    width = Extent(hdc, shown, 0, shown.size());
    SelectObject(hdc, oldFont);
    ReleaseDC(window, hdc);
  }
  int border = ControlBorderWidth(window);
  // The 1 is the margin that painting also leaves inside the border. Only single-line edits scroll
  // sideways, so scrollX is ignored for multi-line ones.
  SetCaretPos(border + 1 + width - (IsMultiLine(window) ? 0 : s.scrollX), border + 1 + line * CharMetrics().cy);
}

void ScrollToCaret(HWND window, EditState& s);

void SetSelection(HWND window, EditState& s, size_t anchor, size_t caret) {
  s.anchor = ClampToBoundary(s.text, anchor);
  s.caret = ClampToBoundary(s.text, caret);
  // Scrolling comes before placing the caret, because the caret position is computed from scrollX.
  ScrollToCaret(window, s);
  UpdateCaret(window, s);
  InvalidateRect(window, nullptr, FALSE);
}

void Changed(HWND window, EditState& s, bool notify) {
  // The window's copy is updated before the parent is notified, so a handler of EN_UPDATE or
  // EN_CHANGE that reads the text finds the new one.
  SyncWindowText(window, s);
  ScrollToCaret(window, s);
  UpdateCaret(window, s);
  InvalidateRect(window, nullptr, TRUE);
  if (!notify) return;
  NotifyParent(window, EN_UPDATE);
  NotifyParent(window, EN_CHANGE);
}

// Filters typed or pasted text by the edit's style; empty when nothing may be inserted.
std::string FilterInput(HWND window, const std::string& input) {
  DWORD style = StyleOf(window);
  std::string out;
  for (size_t i = 0; i < input.size();) {
    size_t next = NextCharBoundary(input, i);
    // Works on whole characters. Only single-byte ones can change case, so Chinese text passes
    // unchanged, while ES_NUMBER drops everything but the digits 0 to 9.
    std::string ch = input.substr(i, next - i);
    i = next;
    if (!(style & ES_MULTILINE) && (ch == "\r" || ch == "\n")) continue;
    // The cast to unsigned char is required, as isdigit is undefined for negative values.
    if ((style & ES_NUMBER) && !(ch.size() == 1 && std::isdigit(static_cast<unsigned char>(ch[0])))) continue;
    if (ch.size() == 1 && (style & ES_UPPERCASE)) ch[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ch[0])));
    if (ch.size() == 1 && (style & ES_LOWERCASE)) ch[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(ch[0])));
    out += ch;
  }
  return out;
}

// The byte offset after the first count characters of text (its size when it has fewer).
size_t OffsetOfChar(const std::string& text, size_t count) {
  size_t offset = 0;
  for (; count > 0 && offset < text.size(); --count) offset = NextCharBoundary(text, offset);
  return offset;
}

// Replaces the selection; the limit counts characters, and what does not fit is cut off at a
// character boundary.
bool ReplaceSelection(HWND window, EditState& s, std::string insert, bool userInput, bool notify) {
  size_t start = SelStart(s), end = SelEnd(s);
  // Characters outside the selection, which will remain. With limit 5, text "abcd" and "bc"
  // selected, 2 are kept and room is 3, so inserting "wxyz" puts in "wxy".
  size_t kept = CountChars(s.text) - CountChars(s.text.substr(start, end - start));
  // The inner min prevents an unsigned underflow when the text is already longer than the limit,
  // which can happen because WM_SETTEXT does not apply it.
  size_t room = s.limit - std::min(s.limit, kept);
  bool truncated = false;
  if (CountChars(insert) > room) {
    insert = insert.substr(0, OffsetOfChar(insert, room));
    truncated = true;
  }
  // When nothing the operator enters fits, the selection stays and only EN_MAXTEXT is sent. A
  // replacement by the program goes on and may still delete the selection.
  if (truncated && userInput && insert.empty()) {
    NotifyParent(window, EN_MAXTEXT);
    return false;
  }
  if (start == end && insert.empty()) return false;
  // One level of undo, a copy of the whole text taken before the change.
  s.undoText = s.text;
  s.canUndo = true;
  s.text.replace(start, end - start, insert);
  s.anchor = s.caret = start + insert.size();
  s.modified = true;
  Changed(window, s, notify);
  if (truncated) NotifyParent(window, EN_MAXTEXT);
  return true;
}

void TypeText(HWND window, EditState& s, const std::string& input) {
  // Guards typed characters only; EM_REPLACESEL goes straight to ReplaceSelection and so still
  // works on a read-only edit.
  if (IsReadOnly(window)) {
    MessageBeep(0);
    return;
  }
  std::string accepted = FilterInput(window, input);
  if (accepted.empty()) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(window, s, accepted, true, true);
}

void DeleteAt(HWND window, EditState& s, bool forward) {
  if (IsReadOnly(window)) return;
  if (s.anchor == s.caret) {
    // With no selection, one neighbouring character is selected and then removed by the common
    // path, which gives undo and notification for free.
    size_t other = forward ? NextCharBoundary(s.text, s.caret) : PreviousCharBoundary(s.text, s.caret);
    // A line break is "\r\n": both go together.
    if (!forward && other > 0 && s.text.compare(other - 1, 2, "\r\n") == 0) --other;
    // At the end of the text the comparison sees an empty string and simply fails; a caret equal
    // to the size is a valid position for compare.
    if (forward && s.text.compare(s.caret, 2, "\r\n") == 0) other = s.caret + 2;
    // At the start or end of the text there is nothing to delete, and returning here keeps the
    // undo text of the last real change.
    if (other == s.caret) return;
    s.anchor = other;
  }
  ReplaceSelection(window, s, std::string(), false, true);
}

size_t LineStart(const std::string& text, size_t offset) {
  // A break at offset itself belongs to the line that offset is on, so the search begins before
  // it. In "ab\r\ncd" offset 5 finds the break at 3 and gives 4.
  size_t nl = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

size_t LineEnd(const std::string& text, size_t offset) {
  size_t nl = text.find('\n', offset);
  if (nl == std::string::npos) return text.size();
  // The end lies before the "\r" of a "\r\n" pair: in "ab\r\ncd" the first line ends at 2, not 3.
  return nl > 0 && text[nl - 1] == '\r' ? nl - 1 : nl;
}

// Moves the caret one line up or down, keeping its column in characters, not pixels. In
// "abcd\r\nxy" the caret at 3 has column 3; moving down starts at 6 and stops at the line end, 8.
// The column is worked out anew on each call, so a short line on the way shortens it for the next
// move.
size_t VerticalMove(const std::string& text, size_t caret, bool down) {
  size_t start = LineStart(text, caret);
  size_t column = CountChars(text.substr(start, caret - start));
  size_t target;
  if (down) {
    size_t nl = text.find('\n', caret);
    if (nl == std::string::npos) return caret;
    target = nl + 1;
  } else {
    if (start == 0) return caret;
    // The byte at start - 1 is the break that ends the previous line, so LineStart from there
    // gives the beginning of that line.
    target = LineStart(text, start - 1);
  }
  size_t end = LineEnd(text, target);
  while (column-- > 0 && target < end) target = NextCharBoundary(text, target);
  return target;
}

void MoveCaret(HWND window, EditState& s, size_t to) {
  bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // With Shift the anchor stays and the selection grows; without it both ends go to the new place.
  // Mouse clicks use this too, so a click with Shift extends the selection.
  SetSelection(window, s, extend ? s.anchor : to, to);
}

LRESULT OnKeyDown(HWND window, EditState& s, WPARAM key) {
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (key) {
    case VK_LEFT:
      // Without Shift, the arrow first collapses a selection to its near end and does not move
      // beyond it.
      if (s.anchor != s.caret && !(GetKeyState(VK_SHIFT) & 0x8000)) MoveCaret(window, s, SelStart(s));
      else MoveCaret(window, s, PreviousCharBoundary(s.text, s.caret));
      return 0;
    case VK_RIGHT:
      if (s.anchor != s.caret && !(GetKeyState(VK_SHIFT) & 0x8000)) MoveCaret(window, s, SelEnd(s));
      else MoveCaret(window, s, NextCharBoundary(s.text, s.caret));
      return 0;
    case VK_HOME: MoveCaret(window, s, ctrl || !IsMultiLine(window) ? 0 : LineStart(s.text, s.caret)); return 0;
    case VK_END: MoveCaret(window, s, ctrl || !IsMultiLine(window) ? s.text.size() : LineEnd(s.text, s.caret)); return 0;
    case VK_UP:
    case VK_DOWN:
      if (IsMultiLine(window)) {
        MoveCaret(window, s, VerticalMove(s.text, s.caret, key == VK_DOWN));
        return 0;
      }
      // A combo box's edit hands the arrows to the combo box.
      if (HWND parent = GetParent(window)) {
        char name[16] = {0};
        GetClassNameA(parent, name, sizeof name);
        // The result of the combo box is not used; the edit treats the key as handled either way.
        if (CompareNoCase(name, WC_COMBOBOXA) == 0) SendMessageA(parent, WM_KEYDOWN, key, 0);
      }
      return 0;
    case VK_DELETE: DeleteAt(window, s, true); return 0;
    default: return 0;
  }
}

LRESULT OnChar(HWND window, EditState& s, WPARAM code) {
  // Ctrl with a letter arrives as a control character. The clipboard commands are sent as
  // messages, so the password and read-only checks in EditProc apply to them as well.
  switch (code) {
    case 0x01: SetSelection(window, s, 0, s.text.size()); return 0;  // Ctrl+A
    case 0x03: SendMessageA(window, WM_COPY, 0, 0); return 0;
    case 0x16: SendMessageA(window, WM_PASTE, 0, 0); return 0;
    case 0x18: SendMessageA(window, WM_CUT, 0, 0); return 0;
    case 0x1A: SendMessageA(window, EM_UNDO, 0, 0); return 0;
    case VK_BACK: DeleteAt(window, s, false); return 0;
    case '\r':
      if (IsMultiLine(window)) TypeText(window, s, "\r\n");
      return 0;
    default: break;
  }
  // Other control characters, such as Tab and Escape, and the delete character must not end up in
  // the text.
  if (code < 0x20 || code == 0x7F) return 0;
  TypeText(window, s, EncodeUtf8(static_cast<unsigned>(code)));
  return 0;
}

// Line number queries of multi-line edits; a single-line edit is one line.
std::vector<size_t> LineStarts(const std::string& text) {
  // The list always holds at least offset 0, so an empty text is one line and lineOf has a valid
  // answer.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  return starts;
}

LRESULT LineQuery(EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  auto starts = LineStarts(s.text);
  auto lineOf = [&](size_t offset) {
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1);
  };
  switch (message) {
    case EM_GETLINECOUNT: return static_cast<LRESULT>(starts.size());
    case EM_LINEFROMCHAR: {
      // A negative value asks about the caret, and an offset beyond the text is taken as its end.
      size_t offset = static_cast<INT_PTR>(wParam) < 0 ? s.caret : std::min<size_t>(wParam, s.text.size());
      return static_cast<LRESULT>(lineOf(offset));
    }
    case EM_LINEINDEX: {
      size_t line = static_cast<INT_PTR>(wParam) < 0 ? lineOf(s.caret) : wParam;
      return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
    }
    case EM_LINELENGTH: {
      size_t offset = static_cast<INT_PTR>(wParam) < 0 ? s.caret : std::min<size_t>(wParam, s.text.size());
      size_t start = starts[lineOf(offset)];
      return static_cast<LRESULT>(LineEnd(s.text, start) - start);
    }
    case EM_GETLINE: {
      if (wParam >= starts.size() || !lParam) return 0;
      size_t start = starts[wParam];
      std::string line = s.text.substr(start, LineEnd(s.text, start) - start);
      // The buffer's first word holds its size, as the caller set it.
      WORD size = *reinterpret_cast<WORD*>(lParam);
      // The size has to be read before the copy, which overwrites it. No terminating zero is
      // added; the caller relies on the returned length.
      size_t n = std::min<size_t>(line.size(), size);
      std::memcpy(reinterpret_cast<char*>(lParam), line.data(), n);
      return static_cast<LRESULT>(n);
    }
    default: return 0;
  }
}

// What the edit shows: the text, or one password character per character of it.
std::string DisplayText(const EditState& s) {
  return s.passwordChar ? std::string(CountChars(s.text), s.passwordChar) : s.text;
}

size_t DisplayOffset(const EditState& s, size_t offset) {
  // Turns an offset in the text into one in DisplayText. After one three-byte character the offset
  // is 3 in plain text but 1 behind a mask.
  return s.passwordChar ? CountChars(s.text.substr(0, offset)) : offset;
}

int Extent(HDC hdc, const std::string& text, size_t from, size_t to) {
  if (to <= from) return 0;
  SIZE size{0, 0};
  GetTextExtentPoint32A(hdc, text.c_str() + from, static_cast<int>(to - from), &size);
  return size.cx;
}

// The width a single-line edit shows its text in (inside its border and margin).
int TextAreaWidth(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  // The 2 covers one pixel of margin on each side. The result is at least 1, even for a window too
  // small to show text.
  return std::max<int>(1, r.right - r.left - 2 * ControlBorderWidth(window) - 2);
}

// After every change of the text or the caret, a single-line edit shows the caret: the whole text
// from its start when it fits, else the caret inside the view, without empty room after the end.
void ScrollToCaret(HWND window, EditState& s) {
  if (IsMultiLine(window)) return;
  HDC hdc = GetDC(window);
  if (!hdc) return;
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  std::string shown = DisplayText(s);
  int textWidth = Extent(hdc, shown, 0, shown.size());
  int caretX = Extent(hdc, shown, 0, DisplayOffset(s, s.caret));
  SelectObject(hdc, oldFont);
  ReleaseDC(window, hdc);
  int width = TextAreaWidth(window);
  int before = s.scrollX;
  // One pixel of the width is kept free for the caret bar after the last character.
  if (textWidth <= width - 1) {
    s.scrollX = 0;
  } else {
    // With width 100, text 150 wide and the caret at its end, scrollX becomes 150 - 100 + 1 = 51.
    // If the text then shrinks to 120, the last line caps it at 21, so no gap appears on the
    // right.
    if (caretX - s.scrollX > width - 1) s.scrollX = caretX - width + 1;
    if (caretX < s.scrollX) s.scrollX = caretX;
    s.scrollX = std::max(0, std::min(s.scrollX, textWidth - width + 1));
  }
  if (s.scrollX != before) InvalidateRect(window, nullptr, FALSE);
}

// The first character a single-line edit shows (its byte offset).
size_t FirstVisibleChar(HWND window, const EditState& s) {
  if (s.scrollX <= 0) return 0;
  HDC hdc = GetDC(window);
  if (!hdc) return 0;
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  std::string shown = DisplayText(s);
  size_t first = s.text.size();
  size_t shownOffset = 0;
  for (size_t i = 0; i < s.text.size(); i = NextCharBoundary(s.text, i)) {
    size_t at = s.passwordChar ? shownOffset++ : i;
    // A character cut off at the left edge does not count; the first one that starts at or after
    // scrollX does.
    if (Extent(hdc, shown, 0, at) >= s.scrollX) {
      first = i;
      break;
    }
  }
  SelectObject(hdc, oldFont);
  ReleaseDC(window, hdc);
  return first;
}

void PaintEdit(HWND window, EditState& s, HDC hdc) {
  RECT r;
  GetClientRect(window, &r);
  bool inactive = IsReadOnly(window) || !IsWindowEnabled(window);
  // Read-only and disabled edits are coloured as statics, as on the original platform.
  HBRUSH brush = ControlColors(window, hdc, inactive ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  r = DrawControlBorder(window, hdc, r);
  FillRect(hdc, &r, brush);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  if (!IsWindowEnabled(window)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);
  TEXTMETRICA metrics{};
  GetTextMetricsA(hdc, &metrics);
  int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : CharMetrics().cy;
  std::string shown = DisplayText(s);
  size_t selStart = DisplayOffset(s, SelStart(s)), selEnd = DisplayOffset(s, SelEnd(s));
  size_t caret = DisplayOffset(s, s.caret);
  bool multi = IsMultiLine(window);
  // Clips to the area inside the border, so scrolled or long text cannot paint over the border.
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  bool showSelection = s.focused || (StyleOf(window) & ES_NOHIDESEL);
  // Read after the grey for disabled edits is set, so restoring it after a selection keeps the
  // right colour for the next line.
  COLORREF textColor = GetTextColor(hdc);
  size_t lineStart = 0;
  int y = multi ? r.top + 1 : r.top + (r.bottom - r.top - lineHeight) / 2;
  // Runs once even for an empty text, so the caret is still drawn, and once more after a final
  // line break for the empty last line.
  for (;;) {
    size_t newline = multi ? shown.find('\n', lineStart) : std::string::npos;
    size_t lineEnd = newline == std::string::npos ? shown.size() : newline;
    // The "\r" before a line break is left out of drawing and measuring.
    size_t visibleEnd = lineEnd > lineStart && shown[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
    int x0 = r.left + 1 - (multi ? 0 : s.scrollX);
    std::string line = shown.substr(lineStart, visibleEnd - lineStart);
    TextOutA(hdc, x0, y, line.c_str(), static_cast<int>(line.size()));
    // The part of the selection on this line. It is drawn again over the plain text, and a
    // selection that covers only the line break leaves nothing to draw.
    size_t a = std::max(selStart, lineStart), b = std::min(selEnd, visibleEnd);
    if (showSelection && a < b) {
      RECT band{x0 + Extent(hdc, shown, lineStart, a), y, x0 + Extent(hdc, shown, lineStart, b), y + lineHeight};
      FillRect(hdc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(hdc, band.left, y, shown.c_str() + a, static_cast<int>(b - a));
      SetTextColor(hdc, textColor);
    }
    if (s.focused && caret >= lineStart && caret <= visibleEnd) {
      int x = x0 + Extent(hdc, shown, lineStart, caret);
      RECT bar{x, y, x + 1, y + lineHeight};
      FillRect(hdc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    if (newline == std::string::npos) break;
    lineStart = newline + 1;
    y += lineHeight;
  }
  SelectObject(hdc, oldFont);
}

// The character boundary nearest to a client x, measured with the edit's font.
size_t OffsetFromClientX(HWND window, const EditState& s, int x) {
  HDC hdc = GetDC(window);
  if (!hdc) return OffsetFromX(s.text, x + s.scrollX);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  std::string shown = DisplayText(s);
  int target = x + s.scrollX - 2;
  size_t best = 0, shownOffset = 0;
  for (size_t i = 0; i <= s.text.size(); i = NextCharBoundary(s.text, i)) {
    size_t at = s.passwordChar ? shownOffset++ : i;
    int left = Extent(hdc, shown, 0, at);
    size_t next = s.passwordChar ? at + 1 : NextCharBoundary(shown, at);
    int right = next > at ? Extent(hdc, shown, 0, next) : left;
    best = i;
    // Stops at the first character whose middle lies right of the target. For one reaching from 10
    // to 20, a target of 14 gives the offset before it and 15 goes on to the next; a target beyond
    // the text gives its end.
    if (target < (left + right) / 2 || i == s.text.size()) break;
  }
  SelectObject(hdc, oldFont);
  ReleaseDC(window, hdc);
  return best;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto s = CreateState<EditState>(window);
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // DefWindowProcA is not called for this message, so the name has to be taken here and copied
    // to the window by SyncWindowText.
    if (create && create->lpszName) s->text = create->lpszName;
    if (create && (create->style & ES_PASSWORD)) s->passwordChar = '*';
    SyncWindowText(window, *s);
    return TRUE;
  }
  // Held for the whole message, so the references passed to the helpers stay valid even if a
  // notified parent destroys this window.
  auto s = StateOf<EditState>(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // Return is claimed from the dialog only by a multi-line edit with ES_WANTRETURN; otherwise
      // it is left to press the default button.
      if (IsMultiLine(window) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
          (StyleOf(window) & ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT:
      s->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // Old offsets could lie outside the new text, so selection and scroll position are reset
      // before Changed measures anything.
      s->anchor = s->caret = 0;
      s->modified = false;
      s->canUndo = false;
      s->scrollX = 0;
      // A single-line edit tells its parent; a multi-line one does not, as on the original platform.
      Changed(window, *s, !IsMultiLine(window));
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      // The buffer size in wParam includes the terminating zero, so one byte is held back for it;
      // the cut is then moved to a character boundary.
      size_t n = std::min<size_t>(s->text.size(), wParam - 1);
      n = ClampToBoundary(s->text, n);
      std::memcpy(reinterpret_cast<char*>(lParam), s->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_CHAR: return OnChar(window, *s, wParam);
    case WM_KEYDOWN: return OnKeyDown(window, *s, wParam);
    case WM_SETFOCUS:
      // The flag must be set before UpdateCaret, which returns at once without it, and the caret
      // must be created before it can be placed.
      s->focused = true;
      CreateCaret(window, nullptr, 1, CharMetrics().cy);
      UpdateCaret(window, *s);
      ShowCaret(window);
      NotifyParent(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      DestroyCaret();
      InvalidateRect(window, nullptr, FALSE);
      NotifyParent(window, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != window) SetFocus(window);
      MoveCaret(window, *s, OffsetFromClientX(window, *s, GET_X_LPARAM(lParam)));
      // The capture keeps mouse moves coming when the pointer leaves the window, so the selection
      // can be dragged past the edges.
      SetCapture(window);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (GetCapture() == window && (wParam & MK_LBUTTON))
        SetSelection(window, *s, s->anchor, OffsetFromClientX(window, *s, GET_X_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK: SetSelection(window, *s, 0, s->text.size()); return 0;
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(SelStart(*s)), end = static_cast<DWORD>(SelEnd(*s));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // Each half of the result holds 16 bits, so larger offsets are capped at 0xFFFF. The
      // pointers receive the full values.
      return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETSEL: {
      INT_PTR start = static_cast<INT_PTR>(wParam), end = static_cast<INT_PTR>(lParam);
      if (start < 0) {  // -1 removes the selection and keeps the caret
        SetSelection(window, *s, s->caret, s->caret);
        return 0;
      }
      // A negative end means the end of the text, so 0 and -1 select everything.
      size_t to = end < 0 ? s->text.size() : static_cast<size_t>(end);
      SetSelection(window, *s, static_cast<size_t>(start), to);
      return 0;
    }
    case EM_REPLACESEL: {
      std::string insert = lParam ? reinterpret_cast<const char*>(lParam) : "";
      bool saveUndo = wParam != 0;
      ReplaceSelection(window, *s, insert, false, true);
      // The replacement has stored its undo text by now; clearing the flag makes it unavailable
      // when the caller did not ask for undo.
      if (!saveUndo) s->canUndo = false;
      return 0;
    }
    case EM_LIMITTEXT:
      s->limit = wParam == 0 ? kDefaultLimit : static_cast<size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: SetStyleBits(window, ES_READONLY, wParam != 0); return TRUE;
    case EM_SETPASSWORDCHAR:
      if (IsMultiLine(window)) return 0;
      s->passwordChar = static_cast<char>(wParam);
      SetStyleBits(window, ES_PASSWORD, wParam != 0);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s->passwordChar);
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_CANUNDO: return s->canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: s->canUndo = false; return 0;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s->canUndo) return FALSE;
      // The swap keeps the undone text, so a second undo brings it back.
      std::swap(s->text, s->undoText);
      s->anchor = s->caret = s->text.size();
      Changed(window, *s, true);
      return TRUE;
    }
    case EM_SCROLLCARET:
      ScrollToCaret(window, *s);
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      return IsMultiLine(window) ? 0 : static_cast<LRESULT>(FirstVisibleChar(window, *s));
    case WM_SIZE:
    case WM_SETFONT: {
      // The default handling runs first, so that the scroll position and the caret are measured
      // with the new font or size.
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      ScrollToCaret(window, *s);
      UpdateCaret(window, *s);
      return result;
    }
    case EM_GETRECT:
      if (lParam) GetClientRect(window, reinterpret_cast<LPRECT>(lParam));
      return 0;
    case EM_GETLINECOUNT:
    case EM_LINEFROMCHAR:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETLINE: return LineQuery(*s, message, wParam, lParam);
    case WM_COPY:
      // A password never leaves its edit.
      if (!s->passwordChar && s->anchor != s->caret) Clipboard() = s->text.substr(SelStart(*s), SelEnd(*s) - SelStart(*s));
      return 0;
    case WM_CUT:
      if (s->passwordChar || IsReadOnly(window)) return 0;
      // The copy must come first, since the replacement removes the selected text.
      SendMessageA(window, WM_COPY, 0, 0);
      ReplaceSelection(window, *s, std::string(), false, true);
      return 0;
    case WM_CLEAR:
      if (!IsReadOnly(window)) ReplaceSelection(window, *s, std::string(), false, true);
      return 0;
    case WM_PASTE:
      if (!IsReadOnly(window)) {
        // Pasted text obeys the same style filter as typing, so a single-line edit joins several
        // lines into one.
        std::string accepted = FilterInput(window, Clipboard());
        if (!accepted.empty()) ReplaceSelection(window, *s, accepted, true, true);
      }
      return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { PaintEdit(window, *s, hdc); });
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
