// Shared pieces of the standard controls and their registration.
#include "ControlCommon.h"

#include <cctype>
#include <mutex>

#include "winlayer/Dialogs.h"
#include "winlayer/Painting.h"
#include "WinCursors.h"
#include "winlayer/Resources.h"

namespace winlayer {
namespace controls {

// Holds what the standard controls share: style access, parent notification, UTF-8 stepping, text
// measuring, colours, borders and image drawing, and the one-time registration of their window
// classes. Text offsets are byte offsets into UTF-8 strings, and the boundary functions keep them
// off the middle of a character. Widths are computed from the fixed metrics of the default dialog
// font, so TextWidth and OffsetFromX agree with each other because both add up CharWidthAt.
DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

void SetStyleBits(HWND window, DWORD bits, bool on) {
  DWORD style = StyleOf(window);
  SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(on ? (style | bits) : (style & ~bits)));
}

// Sent synchronously, so the parent's handler has finished when this returns. A control without a
// parent notifies nobody.
void NotifyParent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// UTF-8 continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
static bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Steps over one byte, then over the continuation bytes behind it. In the bytes 61 C3 A9, offset 1
// leads to 3. At or past the end the result is the text's size.
size_t NextCharBoundary(const std::string& text, size_t offset) {
  if (offset >= text.size()) return text.size();
  ++offset;
  while (offset < text.size() && IsContinuation(static_cast<unsigned char>(text[offset]))) ++offset;
  return offset;
}

// The reverse step: in 61 C3 A9, offset 3 leads back to 1. An offset beyond the end is only
// brought back to the end.
size_t PreviousCharBoundary(const std::string& text, size_t offset) {
  if (offset == 0) return 0;
  if (offset > text.size()) return text.size();
  --offset;
  while (offset > 0 && IsContinuation(static_cast<unsigned char>(text[offset]))) --offset;
  return offset;
}

// Moves back to the start of the character that offset falls into, so 2 in 61 C3 A9 becomes 1.
size_t ClampToBoundary(const std::string& text, size_t offset) {
  if (offset >= text.size()) return text.size();
  while (offset > 0 && IsContinuation(static_cast<unsigned char>(text[offset]))) --offset;
  return offset;
}

// Writes one to four bytes depending on the size of cp: 0x20AC takes the three-byte branch and
// gives E2 82 AC. Values from 0x110000 up give an empty string.
std::string EncodeUtf8(unsigned cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

size_t CountChars(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += IsContinuation(c) ? 0 : 1;
  return n;
}

SIZE CharMetrics() { return DialogBaseUnits(kDefaultDialogFont, kDefaultDialogFontSize); }

// offset must be below the text's size and at the start of a character, since the lead byte alone
// decides the width.
static int CharWidthAt(const std::string& text, size_t offset) {
  unsigned char lead = static_cast<unsigned char>(text[offset]);
  // Lead bytes of three and four byte sequences are CJK and symbols: full-width glyphs.
  return lead >= 0xE0 ? CharMetrics().cx * 2 : CharMetrics().cx;
}

int TextWidth(const std::string& text) {
  int width = 0;
  for (size_t i = 0; i < text.size(); i = NextCharBoundary(text, i)) width += CharWidthAt(text, i);
  return width;
}

size_t OffsetFromX(const std::string& text, int x) {
  int left = 0;
  for (size_t i = 0; i < text.size(); i = NextCharBoundary(text, i)) {
    int w = CharWidthAt(text, i);
    // The left half of a character yields the offset before it, the right half the one after. With
    // cells 8 wide in "abc", x = 11 gives 1 and x = 12 gives 2; a negative x gives 0.
    if (x < left + w / 2) return i;
    left += w;
  }
  return text.size();
}

int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When one string is the beginning of the other, the shorter one sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// The parent is asked first and may set text and background colours in hdc while it answers.
// Without a parent, or when it returns no brush, the defaults apply.
HBRUSH ControlColors(HWND control, HDC hdc, UINT ctlColorMessage) {
  HWND parent = GetParent(control);
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, ctlColorMessage, reinterpret_cast<WPARAM>(hdc),
                                                                reinterpret_cast<LPARAM>(control)))
                        : nullptr;
  return brush ? brush : DefaultCtlColor(hdc, ctlColorMessage);
}

HFONT ControlFont(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Returns the rectangle left inside the border. The order of the tests and the widths must match
// ControlBorderWidth: 2 for a client edge, 1 for the other two.
RECT DrawControlBorder(HWND control, HDC hdc, RECT r) {
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_EXSTYLE));
  if (exStyle & WS_EX_CLIENTEDGE) {
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else if (exStyle & WS_EX_STATICEDGE) {
    DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  } else if (StyleOf(control) & WS_BORDER) {
    FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  return r;
}

int ControlBorderWidth(HWND control) {
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_EXSTYLE));
  if (exStyle & WS_EX_CLIENTEDGE) return 2;
  if ((exStyle & WS_EX_STATICEDGE) || (StyleOf(control) & WS_BORDER)) return 1;
  return 0;
}

// A null handle or a failed query gives a size of zero, which DrawBitmapAt takes as nothing to
// draw.
SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y) {
  SIZE size = BitmapSize(bitmap);
  if (!size.cx || !size.cy) return;
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(hdc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
  // The bitmap must be taken out of the memory DC before that is deleted, and so that it can be
  // selected elsewhere again.
  SelectObject(memory, old);
  DeleteDC(memory);
}

SIZE IconSize(HICON icon) {
  IconPixels pixels;
  if (!icon || !GetIconPixels(icon, &pixels)) return SIZE{0, 0};
  return SIZE{pixels.width, pixels.height};
}

void DrawImageCentred(HDC hdc, HANDLE image, UINT type, const RECT& r) {
  if (!image) return;
  SIZE size = type == IMAGE_ICON ? IconSize(static_cast<HICON>(image)) : BitmapSize(static_cast<HBITMAP>(image));
  // An image larger than r gets a negative offset and overhangs both sides equally: 32 wide in a
  // space of 20 starts 6 to the left.
  int x = r.left + (r.right - r.left - size.cx) / 2;
  int y = r.top + (r.bottom - r.top - size.cy) / 2;
  if (type == IMAGE_ICON) DrawIcon(hdc, x, y, static_cast<HICON>(image));
  else DrawBitmapAt(hdc, static_cast<HBITMAP>(image), x, y);
}

}  // namespace controls

// The combo box creates an edit and a list box as its children, so those classes have to be
// registered along with its own; a single pass over the table sees to that.
void EnsureStandardControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct Entry {
      const char* name;
      WNDPROC proc;
      UINT style;
    };
    const Entry entries[] = {
        {WC_BUTTONA, controls::ButtonProc, CS_DBLCLKS | CS_PARENTDC},
        {WC_EDITA, controls::EditProc, CS_DBLCLKS | CS_PARENTDC},
        {WC_STATICA, controls::StaticProc, CS_DBLCLKS | CS_PARENTDC},
        {WC_LISTBOXA, controls::ListBoxProc, CS_DBLCLKS | CS_PARENTDC},
        {WC_COMBOBOXA, controls::ComboBoxProc, CS_DBLCLKS | CS_PARENTDC},
        {PROGRESS_CLASSA, controls::ProgressProc, CS_HREDRAW | CS_VREDRAW},
        {WC_DIALOGA, DefDlgProcA, CS_DBLCLKS | CS_SAVEBITS},
    };
    for (const auto& e : entries) {
      WNDCLASSA wc{};
      wc.style = e.style | CS_GLOBALCLASS;
      wc.lpfnWndProc = e.proc;
      wc.lpszClassName = e.name;
      RegisterClassA(&wc);
    }
  });
}

}  // namespace winlayer
