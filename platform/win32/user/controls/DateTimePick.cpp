// The date and time picker: one SYSTEMTIME shown in fields of a format (the short date
// yyyy-MM-dd, the long date, the time, or a format set with DTM_SETFORMAT), a field chosen with
// the mouse or the arrow keys, changed with Up and Down, the wheel, typed digits or the spin
// buttons at the right, kept within the range (DTM_SETRANGE) and a real calendar day. Every
// change the operator makes sends DTN_DATETIMECHANGE; DTM_SETSYSTEMTIME sends nothing. The
// window text is the shown text.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ControlCommon.h"
#include "WinScrollBars.h"
#include "commctrl.h"
#include "winlayer/CommonControlProcs.h"

namespace winlayer {
namespace controls {
namespace {

// Turns a format string into a list of literal and field segments, renders a SYSTEMTIME through
// that list and edits the value one field at a time. DateTimePickProc creates the state at
// WM_NCCREATE and routes keys, mouse and messages to Step, MoveField, TypeDigit and OnButtonDown.
// An edit goes through SetField, which keeps the date real and inside the range, then Show, which
// stores and repaints the text, then NotifyChange, which compares with a copy taken before the
// edit. Painting and hit testing walk the same segments from the same left margin, so the two must
// stay in step.
enum class Part { Literal, Year, Month, Day, Hour24, Hour12, Minute, Second, AmPm };

struct Segment {
  Part part = Part::Literal;
  int width = 1;     // digits asked for by the format (yyyy: 4, MM: 2, M: 1)
  std::string text;  // a literal's text
};

// The segments are derived from the format, or from the window style when the format is empty, so
// Reformat has to run after either one changes. The value itself is kept whole; the text is built
// from it each time it is shown.
struct DateTimeState {
  SYSTEMTIME value{};
  bool none = false;  // DTS_SHOWNONE: no date chosen
  // The third member of SYSTEMTIME is the day of the week, so the day of the month is the fourth
  // number here. The weekday is left at 0 because Clamp works it out again after copying a bound
  // into the value.
  SYSTEMTIME minimum{1601, 1, 0, 1, 0, 0, 0, 0};
  SYSTEMTIME maximum{9999, 12, 0, 31, 23, 59, 59, 999};
  std::string format;  // empty: the style's own
  std::vector<Segment> segments;
  // An index into segments that names a field, never a literal, or -1 when the format has no
  // field. Step and TypeDigit return early on -1.
  int active = -1;      // the segment being edited
  std::string typed;    // digits typed into it so far
};

// TextArea subtracts this width and Paint draws the buttons in it, so clicks and drawing agree on
// where the spin buttons begin.
constexpr int kSpinWidth = 16;

std::shared_ptr<DateTimeState> StateOfPicker(HWND window) { return StateOf<DateTimeState>(window); }

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 must not index the table; it gets the longest month length instead.
  if (month < 1 || month > 12) return 31;
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday, for the proleptic Gregorian calendar.
WORD WeekDay(int year, int month, int day) {
  static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the year before, so that a leap day falls at the end
  // of the counted year. For 2024-02-29 the year becomes 2023 and the sum is 2023 + 505 - 20 + 5 +
  // 3 + 29 = 2545, which leaves 4 modulo 7, a Thursday.
  if (month < 3) year -= 1;
  return static_cast<WORD>((year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7);
}

// The month is tested before DaysIn is asked about it, and the day is checked against the real
// month, so 2023-02-29 is refused. The weekday is not looked at, because Clamp replaces it.
bool ValidTime(const SYSTEMTIME& t) {
  return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= DaysIn(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Packs a time into one number that sorts chronologically. The factors 13 and 32 exceed the
// highest month and day, so a smaller field can never carry into a larger one. Milliseconds and
// the weekday are left out, so two times within the same second compare as equal.
long long Key(const SYSTEMTIME& t) {
  return ((((static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
}

// Assigns the whole bound, time of day included, when the value lies outside it. The weekday is
// computed last because the value may just have been replaced or had its date edited.
void Clamp(DateTimeState& s) {
  if (Key(s.value) < Key(s.minimum)) s.value = s.minimum;
  if (Key(s.value) > Key(s.maximum)) s.value = s.maximum;
  s.value.wDayOfWeek = WeekDay(s.value.wYear, s.value.wMonth, s.value.wDay);
}

std::string DefaultFormat(HWND window) {
  DWORD style = StyleOf(window);
  // The whole mask is compared because DTS_TIMEFORMAT shares a bit with DTS_UPDOWN; testing for
  // any common bit would turn a date picker with the up-down style into a time picker.
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "HH:mm:ss";
  if (style & DTS_LONGDATEFORMAT) return "yyyy'年'M'月'd'日'";
  return "yyyy-MM-dd";
}

// yyyy/yy/y, MM/M, dd/d, HH/H, hh/h, mm/m, ss/s and tt are fields; text in single quotes and
// every other character is shown as it stands.
std::vector<Segment> Parse(const std::string& format) {
  std::vector<Segment> out;
  // Neighbouring literals are merged, so quoted text next to plain characters becomes one segment.
  auto literal = [&out](const std::string& text) {
    if (!out.empty() && out.back().part == Part::Literal) out.back().text += text;
    else out.push_back(Segment{Part::Literal, 1, text});
  };
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    if (c == '\'') {
      size_t end = format.find('\'', i + 1);
      // An unclosed quote takes the rest of the format as literal text; i then ends up past the
      // size and the loop stops.
      if (end == std::string::npos) end = format.size();
      literal(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // The length of the run of equal letters decides the field width: "HH:mm" gives an hour of
    // width 2, the literal ":" and a minute of width 2.
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    Part part = Part::Literal;
    switch (c) {
      case 'y': part = Part::Year; break;
      case 'M': part = Part::Month; break;
      case 'd': part = Part::Day; break;
      case 'H': part = Part::Hour24; break;
      case 'h': part = Part::Hour12; break;
      case 'm': part = Part::Minute; break;
      case 's': part = Part::Second; break;
      case 't': part = Part::AmPm; break;
      default: break;
    }
    if (part == Part::Literal) {
      literal(format.substr(i, run));
    } else {
      // A year has either 4 or 2 digits, so "yyy" counts as 4 and "y" as 2. Other fields are
      // capped at 2, so a longer run such as "MMM" still shows a two-digit number.
      int width = part == Part::Year ? (run >= 3 ? 4 : 2) : static_cast<int>(std::min<size_t>(run, 2));
      out.push_back(Segment{part, width, {}});
    }
    i += run;
  }
  return out;
}

std::string Digits(int value, int width) {
  char text[16];
  // The width is a minimum: 5 with width 2 gives "05", while 12 with width 1 still gives "12".
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

std::string SegmentText(const DateTimeState& s, const Segment& segment) {
  const SYSTEMTIME& t = s.value;
  switch (segment.part) {
    case Part::Literal: return segment.text;
    case Part::Year: return segment.width == 4 ? Digits(t.wYear, 4) : Digits(t.wYear % 100, 2);
    case Part::Month: return Digits(t.wMonth, segment.width);
    case Part::Day: return Digits(t.wDay, segment.width);
    case Part::Hour24: return Digits(t.wHour, segment.width);
    // Hour 0 and hour 12 both show as 12, and 13 shows as 1.
    case Part::Hour12: return Digits(t.wHour % 12 == 0 ? 12 : t.wHour % 12, segment.width);
    case Part::Minute: return Digits(t.wMinute, segment.width);
    case Part::Second: return Digits(t.wSecond, segment.width);
    case Part::AmPm: return t.wHour < 12 ? "上午" : "下午";
  }
  return {};
}

std::string ShownText(const DateTimeState& s) {
  std::string text;
  for (const Segment& segment : s.segments) text += SegmentText(s, segment);
  return text;
}

bool Editable(const Segment& segment) { return segment.part != Part::Literal; }

// Rebuilds the segments and then repairs the active index, which may now point past the end or at
// a literal. An index that still names a field is kept; otherwise the first field is taken, or -1
// when there is none.
void Reformat(HWND window, DateTimeState& s) {
  s.segments = Parse(s.format.empty() ? DefaultFormat(window) : s.format);
  s.typed.clear();
  if (s.active >= static_cast<int>(s.segments.size()) || (s.active >= 0 && !Editable(s.segments[s.active]))) s.active = -1;
  if (s.active < 0) {
    for (size_t i = 0; i < s.segments.size(); ++i)
      if (Editable(s.segments[i])) {
        s.active = static_cast<int>(i);
        break;
      }
  }
}

void Show(HWND window, const DateTimeState& s) {
  std::string text = ShownText(s);
  // Goes straight to DefWindowProcA, because this control's own procedure answers WM_SETTEXT with
  // FALSE and would discard the text.
  DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(window, nullptr, FALSE);
}

bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) { return Key(a) == Key(b); }

// Tells the parent about a change the operator made (nothing when the value stayed).
void NotifyChange(HWND window, const SYSTEMTIME& before) {
  auto s = StateOfPicker(window);
  // Callers pass the value as it was before their edit. Stepping against a range bound or typing
  // the value already there leaves the key unchanged, so the parent hears nothing.
  if (!s || Same(before, s->value)) return;
  NMDATETIMECHANGE nm{};
  nm.dwFlags = s->none ? GDT_NONE : GDT_VALID;
  nm.st = s->value;
  NotifyParent(window, &nm.nmhdr, DTN_DATETIMECHANGE);
}

// Sets one field to a value: a month or year change keeps the day within its month.
void SetField(DateTimeState& s, Part part, int value) {
  SYSTEMTIME& t = s.value;
  switch (part) {
    case Part::Year: t.wYear = static_cast<WORD>(std::clamp(value, 1601, 9999)); break;
    case Part::Month: t.wMonth = static_cast<WORD>(std::clamp(value, 1, 12)); break;
    case Part::Day: t.wDay = static_cast<WORD>(std::clamp(value, 1, DaysIn(t.wYear, t.wMonth))); break;
    case Part::Hour24:
    case Part::Hour12: t.wHour = static_cast<WORD>(std::clamp(value, 0, 23)); break;
    case Part::Minute: t.wMinute = static_cast<WORD>(std::clamp(value, 0, 59)); break;
    case Part::Second: t.wSecond = static_cast<WORD>(std::clamp(value, 0, 59)); break;
    case Part::AmPm:
    case Part::Literal: break;
  }
  // Runs after a year or month edit and before Clamp, which needs a real date for the weekday.
  // Changing 2024-01-31 to February gives the 29th, and moving 2024-02-29 to 2023 gives the 28th.
  t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
  Clamp(s);
}

// The 12-hour and the AM/PM field both read the full hour from 0 to 23, so stepping the hour past
// 11 carries it into the afternoon.
int FieldValue(const DateTimeState& s, Part part) {
  const SYSTEMTIME& t = s.value;
  switch (part) {
    case Part::Year: return t.wYear;
    case Part::Month: return t.wMonth;
    case Part::Day: return t.wDay;
    case Part::Hour24:
    case Part::Hour12:
    case Part::AmPm: return t.wHour;
    case Part::Minute: return t.wMinute;
    case Part::Second: return t.wSecond;
    case Part::Literal: return 0;
  }
  return 0;
}

// Up and Down wrap within the field, as the original control does.
void Step(HWND window, int delta) {
  auto s = StateOfPicker(window);
  if (!s || s->active < 0 || s->none) return;
  Part part = s->segments[s->active].part;
  SYSTEMTIME before = s->value;
  int value = FieldValue(*s, part);
  int low = 0, high = 0;
  switch (part) {
    case Part::Year: low = s->minimum.wYear, high = s->maximum.wYear; break;
    case Part::Month: low = 1, high = 12; break;
    case Part::Day: low = 1, high = DaysIn(s->value.wYear, s->value.wMonth); break;
    case Part::Hour24:
    case Part::Hour12: low = 0, high = 23; break;
    case Part::AmPm:
      s->typed.clear();
      // Either direction swaps the half of the day and keeps the hour on the dial: 9 becomes 21
      // and 21 becomes 9.
      SetField(*s, Part::Hour24, (value + 12) % 24);
      Show(window, *s);
      NotifyChange(window, before);
      return;
    case Part::Minute:
    case Part::Second: low = 0, high = 59; break;
    case Part::Literal: return;
  }
  int span = high - low + 1;
  // The remainder of a negative number is negative in C++, so span is added and the remainder
  // taken again. Month 1 with delta -10 gives -10, then 2, then 1 + 2 = 3; minute 55 with delta 10
  // gives 5.
  int next = low + (((value - low + delta) % span) + span) % span;
  s->typed.clear();
  SetField(*s, part, next);
  Show(window, *s);
  NotifyChange(window, before);
}

void MoveField(HWND window, int direction) {
  auto s = StateOfPicker(window);
  if (!s) return;
  s->typed.clear();
  int n = static_cast<int>(s->segments.size());
  // Skips literals and stops at either end without wrapping, so the active field stays when there
  // is no other in that direction. From -1 a move to the right begins at segment 0.
  for (int i = s->active + direction; i >= 0 && i < n; i += direction) {
    if (Editable(s->segments[i])) {
      s->active = i;
      break;
    }
  }
  InvalidateRect(window, nullptr, FALSE);
}

int FieldMaximum(const DateTimeState& s, Part part) {
  switch (part) {
    case Part::Year: return 9999;
    case Part::Month: return 12;
    case Part::Day: return DaysIn(s.value.wYear, s.value.wMonth);
    case Part::Hour24:
    case Part::Hour12: return 23;
    case Part::Minute:
    case Part::Second: return 59;
    default: return 0;
  }
}

// Digits fill the field as on the original control: a digit that would make the value too large
// starts the field anew, and the next field is taken once no further digit could fit.
void TypeDigit(HWND window, int digit) {
  auto s = StateOfPicker(window);
  if (!s || s->active < 0 || s->none) return;
  const Segment& segment = s->segments[s->active];
  if (segment.part == Part::AmPm || segment.part == Part::Literal) return;
  SYSTEMTIME before = s->value;
  int maximum = FieldMaximum(*s, segment.part);
  // The typed digits are kept apart from the value, because a leading 0 cannot be seen in the
  // number. Month "0" then "5" first shows month 1, then 5.
  s->typed.push_back(static_cast<char>('0' + digit));
  bool year = segment.part == Part::Year;
  // For a month, "1" then "3" would make 13, so the field restarts with "3". A year skips this
  // test, since it is only stored when all its digits are in.
  if (!year && std::atoi(s->typed.c_str()) > maximum) s->typed = std::string(1, static_cast<char>('0' + digit));
  int value = std::atoi(s->typed.c_str());
  int digits = year ? segment.width : 2;
  // A field is also finished when another digit could not fit: month "2" would become at least 20,
  // so it is complete at once, while "1" waits because 10 is still possible.
  bool complete = static_cast<int>(s->typed.size()) >= digits || (!year && value * 10 > maximum);
  // A year is taken once all its digits are in; the other fields follow every digit.
  if (!year || complete) {
    // A two-digit year is taken in the 2000s, so "24" becomes 2024.
    if (year && segment.width == 2) value += 2000;
    SetField(*s, segment.part, std::max(value, segment.part == Part::Month || segment.part == Part::Day ? 1 : 0));
  }
  if (complete) {
    // MoveField clears the typed digits even when this is the last field, so the next digit starts
    // a new number there.
    MoveField(window, 1);
    s = StateOfPicker(window);
    if (!s) return;
  }
  Show(window, *s);
  NotifyChange(window, before);
}

// The text area inside the border without the spin buttons. The border is measured by drawing it,
// which is why a window DC is needed even for hit testing.
RECT TextArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  HDC hdc = GetDC(window);
  RECT inner = DrawControlBorder(window, hdc, client);
  ReleaseDC(window, hdc);
  inner.right -= kSpinWidth;
  return inner;
}

// The segment under x (client coordinates), or -1.
int SegmentAt(HWND window, const DateTimeState& s, int x) {
  RECT area = TextArea(window);
  // The margin of 3 pixels has to match the one in Paint, or clicks would land on the wrong field.
  int left = area.left + 3;
  int best = -1;
  for (size_t i = 0; i < s.segments.size(); ++i) {
    int width = MeasureText(window, SegmentText(s, s.segments[i])).cx;
    if (Editable(s.segments[i])) {
      // Remembers the last field that starts at or before x, beginning with the first field. A
      // click on the "-" after the year therefore picks the year, one left of the text picks the
      // first field and one beyond the end picks the last.
      if (best < 0 || x >= left) best = static_cast<int>(i);
      if (x < left + width) return best;
    }
    left += width;
  }
  return best;
}

void Paint(HWND window, DateTimeState& s, HDC hdc) {
  RECT client{};
  GetClientRect(window, &client);
  RECT inner = DrawControlBorder(window, hdc, client);
  bool enabled = IsWindowEnabled(window) != FALSE;
  HBRUSH back = ControlColors(window, hdc, WM_CTLCOLOREDIT);
  FillRect(hdc, &inner, enabled ? back : GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  SetBkMode(hdc, TRANSPARENT);
  bool focused = GetFocus() == window;
  COLORREF text = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  int x = inner.left + 3;
  for (size_t i = 0; i < s.segments.size(); ++i) {
    std::string piece = SegmentText(s, s.segments[i]);
    int width = MeasureText(window, piece).cx;
    RECT box{x, inner.top, x + width, inner.bottom};
    // The highlight needs the focus and a chosen date; without a date the whole text is grey and
    // no field can be edited.
    bool active = focused && static_cast<int>(i) == s.active && !s.none;
    if (active) {
      RECT mark{box.left, box.top + 2, box.right, box.bottom - 2};
      FillRect(hdc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(hdc, active ? GetSysColor(COLOR_HIGHLIGHTTEXT) : (s.none ? GetSysColor(COLOR_GRAYTEXT) : text));
    DrawTextA(hdc, piece.c_str(), static_cast<int>(piece.size()), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    x += width;
  }
  int middle = (inner.top + inner.bottom) / 2;
  RECT up{inner.right - kSpinWidth, inner.top, inner.right, middle};
  RECT down{inner.right - kSpinWidth, middle, inner.right, inner.bottom};
  UINT inactive = enabled ? 0u : static_cast<UINT>(DFCS_INACTIVE);
  DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP | inactive);
  DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | inactive);
  // The control's font must be taken out of the DC again before the DC goes back to its owner.
  SelectObject(hdc, oldFont);
}

void OnButtonDown(HWND window, LPARAM lParam) {
  // The focus comes first because it sends WM_SETFOCUS to this window at once; the state is looked
  // up after that.
  SetFocus(window);
  auto s = StateOfPicker(window);
  if (!s) return;
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  RECT area = TextArea(window);
  // TextArea already leaves out the spin buttons, so its right edge is where they start. The upper
  // half steps up and the lower half down.
  if (x >= area.right) {
    Step(window, y < (area.top + area.bottom) / 2 ? 1 : -1);
    return;
  }
  int segment = SegmentAt(window, *s, x);
  if (segment >= 0) s->active = segment;
  s->typed.clear();
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

LRESULT CALLBACK DateTimePickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto s = CreateState<DateTimeState>(window);
    GetLocalTime(&s->value);
    s->value.wMilliseconds = 0;
    Reformat(window, *s);
    LRESULT result = DefWindowProcA(window, message, wParam, lParam);
    // Shown after the default handling, so that the window text ends as the formatted value and
    // not as the name given at creation.
    Show(window, *s);
    return result;
  }
  // This shared pointer keeps the state alive for the whole message, even if the parent destroys
  // the window while it handles a notification.
  auto s = StateOfPicker(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    // Without this answer a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETTEXT: return FALSE;  // the text follows the value only
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->typed.clear();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    // Paint fills the whole area inside the border, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { Paint(window, *s, hdc); });
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(window, lParam); return 0;
    case WM_MOUSEWHEEL: Step(window, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1); return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_LEFT: MoveField(window, -1); break;
        case VK_RIGHT: MoveField(window, 1); break;
        case VK_UP: Step(window, 1); break;
        case VK_DOWN: Step(window, -1); break;
        case VK_PRIOR: Step(window, 10); break;
        case VK_NEXT: Step(window, -10); break;
        default: break;
      }
      return 0;
    case WM_CHAR:
      if (wParam >= '0' && wParam <= '9') TypeDigit(window, static_cast<int>(wParam - '0'));
      else if (wParam == '-' || wParam == '/' || wParam == ':' || wParam == ' ') MoveField(window, 1);
      return 0;
    case DTM_GETSYSTEMTIME: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!out) return GDT_ERROR;
      // With no date chosen the caller's structure is left untouched; only the return value says
      // so.
      if (s->none) return GDT_NONE;
      *out = s->value;
      return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
      if (wParam == GDT_NONE) {
        if (!(StyleOf(window) & DTS_SHOWNONE)) return FALSE;
        s->none = true;
        Show(window, *s);
        return TRUE;
      }
      auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      // An invalid time is refused as a whole, whereas a valid one outside the range is accepted
      // and moved to the nearest bound by Clamp.
      if (wParam != GDT_VALID || !in || !ValidTime(*in)) return FALSE;
      s->value = *in;
      s->none = false;
      s->typed.clear();
      Clamp(*s);
      Show(window, *s);
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
      if (!out) return 0;
      out[0] = s->minimum;
      out[1] = s->maximum;
      return GDTR_MIN | GDTR_MAX;
    }
    case DTM_SETRANGE: {
      auto* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
      if (!in) return FALSE;
      // Both bounds are checked before either is stored, so a refused call leaves the old range in
      // place.
      if ((wParam & GDTR_MIN) && !ValidTime(in[0])) return FALSE;
      if ((wParam & GDTR_MAX) && !ValidTime(in[1])) return FALSE;
      // A bound whose flag is missing goes back to its default and does not keep its earlier
      // value. The current value is then clamped without notifying the parent.
      s->minimum = (wParam & GDTR_MIN) ? in[0] : SYSTEMTIME{1601, 1, 0, 1, 0, 0, 0, 0};
      s->maximum = (wParam & GDTR_MAX) ? in[1] : SYSTEMTIME{9999, 12, 0, 31, 23, 59, 59, 999};
      Clamp(*s);
      Show(window, *s);
      return TRUE;
    }
    case DTM_SETFORMATA: {
      const char* format = reinterpret_cast<const char*>(lParam);
      // A null format returns to the format of the style. The string is copied, so the caller may
      // free its own.
      s->format = format ? format : "";
      Reformat(window, *s);
      Show(window, *s);
      return TRUE;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
