// Preview, designer and options dialogs: modal windows of the windowing layer. Headless and with
// no one to answer them (no modal hook), they take their default at once instead of waiting.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PathMap.h"
#include "Render.h"
#include "ReportWindows.hpp"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace vcl {
namespace {

// The method that opens a window keeps this on its stack. RunModal passes its address as the
// creation parameter, ModalProc finds it through the window's user data, and both work on the same
// object until the loop ends: ModalProc writes ended and result, the loop watches ended, and
// RunModal returns result.
struct ModalState {
  enum View { Dialog, Preview, Designer } view = Dialog;
  bool ended = false;
  // Escape and the caption's close box set ended and leave this alone, so both count as a cancel.
  int result = IDCANCEL;
  // Zero-based. The label shows page + 1, and TurnPage keeps it between 0 and pageCount - 1.
  int page = 0;
  // Prepared pages in the preview, page templates in the designer. The options dialogs leave it at
  // 0, which makes the page keys do nothing there.
  int pageCount = 0;
  // Borrowed. The report's own method sets it and waits in RunModal, so the report is there as
  // long as the window is.
  TReport* report = nullptr;
  std::string summary;  // what an options dialog is about to do, one line each
};

// The controls of the windows: a strip of buttons above the page of the preview and the
// designer, and the summary with its two buttons in the options dialogs.
constexpr int kStripHeight = 32;
// These numbers serve twice: AddControl gives them to the buttons as control ids, and a click
// brings them back in the low word of WM_COMMAND.
constexpr WORD kPreviousPageCommand = 3002;
constexpr WORD kNextPageCommand = 3003;
constexpr WORD kSaveCommand = 3004;
constexpr int kPageLabelId = 3010;
constexpr int kSummaryId = 3011;

// The designer's picture of a page template: its bands one below the other, each named at its
// right, with their objects as written (expressions unresolved).
TPreparedPage DesignView(const TReportPageTemplate& page) {
  TPreparedPage view;
  view.width = page.width;
  // Runs down the page from the top margin. With a margin of 5 and bands of 8, 10 and 8, the edge
  // lines come at 13, 23 and 31.
  double y = page.margin;
  for (const auto& band : page.bands) {
    TReportObject name;
    name.left = page.margin;
    name.top = y;
    // A margin of half the page width or more would leave nothing or a negative width, so the name
    // keeps at least 1.
    name.width = std::max(1.0, page.width - 2 * page.margin);
    name.height = band.height;
    name.size = 5;
    name.align = "right";
    name.color = 0x909090;
    name.text = band.kind + (band.dataset.empty() ? "" : " · " + band.dataset);
    view.objects.push_back(name);
    // Taken by value, because the shift from band to page coordinates must not reach the template.
    // With a margin of 5, an object at left 45, top 0 in a band starting at 13 lands at left 50,
    // top 13.
    for (TReportObject object : band.objects) {
      object.left += page.margin;
      object.top += y;
      view.objects.push_back(object);
    }
    y += band.height;
    TReportObject edge;
    edge.kind = TReportObject::Line;
    edge.left = 0;
    edge.top = y;
    edge.width = page.width;
    edge.color = 0xC0C0C0;
    edge.lineWidth = 0.1;
    view.objects.push_back(edge);
  }
  // Bands that need more room than the paper has make the picture taller instead of being cut off.
  view.height = std::max(page.height, y + page.margin);
  return view;
}

// The page as large as the client area below the button strip allows, on a grey desk.
void PaintPageView(HWND window, const TPreparedPage* page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // The background is not erased beforehand, so the strip and the desk together must cover the
  // whole client area, even when there is no page to draw.
  RECT strip{0, 0, client.right, kStripHeight};
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  client.top = kStripHeight;
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  const double gap = 12;
  // Both sizes are divisors below. A page without an area leaves the bare desk.
  if (page && page->width > 0 && page->height > 0) {
    // The tighter direction decides. A page of 100 by 60 in a client area of 800 by 600 allows 776
    // / 100 = 7.76 across and 544 / 60 = 9.07 down, so it is drawn at 7.76.
    double scale = std::min((client.right - 2 * gap) / page->width, (client.bottom - client.top - 2 * gap) / page->height);
    // A window smaller than its gaps gives a scale of zero or less, and then no drawing context is
    // opened. One that was opened has to be handed back through EndDcCairo before EndPaint.
    cairo_t* cr = scale > 0 ? winlayer::BeginDcCairo(dc) : nullptr;
    if (cr) {
      // Rounded down so that the paper's left edge falls on a whole pixel.
      cairo_translate(cr, std::floor((client.right - page->width * scale) / 2), client.top + gap);
      cairo_scale(cr, scale, scale);
      cairo_rectangle(cr, 0, 0, page->width, page->height);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
      DrawPage(cr, *page);
      winlayer::EndDcCairo(dc, cr);
    }
  }
  EndPaint(window, &paint);
}

void PaintView(HWND window, const ModalState& state) {
  // This also guards the two index operations below: with no pages, page 0 is already past the
  // end.
  if (!state.report || state.page >= state.pageCount) return PaintPageView(window, nullptr);
  if (state.view == ModalState::Preview) {
    return PaintPageView(window, &state.report->PreparedPages()[static_cast<size_t>(state.page)]);
  }
  // Built anew at each paint from the report's template, and gone again when the paint is done.
  TPreparedPage view = DesignView(state.report->Pages()[static_cast<size_t>(state.page)]);
  PaintPageView(window, &view);
}

// Null until WM_CREATE has stored the pointer, and again once RunModal has cleared it.
ModalState* StateOf(HWND window) { return reinterpret_cast<ModalState*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

HWND AddControl(HWND parent, const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                int id) {
  // For a child window the menu parameter carries the control id, which GetDlgItem and WM_COMMAND
  // use later.
  HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return control;
}

void ShowPageNumber(HWND window, const ModalState& state) {
  HWND label = GetDlgItem(window, kPageLabelId);
  if (!label) return;
  // Page 0 of 3 reads "第 1 / 3 页".
  std::string text = state.pageCount > 0 ? "第 " + std::to_string(state.page + 1) + " / " +
                                               std::to_string(state.pageCount) + " 页"
                                         : "没有页";
  SetWindowTextA(label, text.c_str());
}

// Runs inside WM_CREATE, so the controls exist by the time RunModal looks up the OK button to give
// it the focus.
void CreateControls(HWND window, const ModalState& state) {
  RECT client;
  GetClientRect(window, &client);
  if (state.view == ModalState::Dialog) {
    AddControl(window, "Static", state.summary.c_str(), SS_LEFT | SS_NOPREFIX, 16, 16, client.right - 32,
               client.bottom - 70, kSummaryId);
    AddControl(window, "Button", "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, client.right - 176, client.bottom - 40, 75, 24,
               IDOK);
    AddControl(window, "Button", "取消", BS_PUSHBUTTON | WS_TABSTOP, client.right - 91, client.bottom - 40, 75, 24,
               IDCANCEL);
    return;
  }
  struct Strip {
    const char* text;
    WORD id;
  };
  std::vector<Strip> buttons;
  if (state.view == ModalState::Preview) buttons.push_back({"打印", kReportPrintCommand});
  else buttons.push_back({"保存", kSaveCommand});
  buttons.push_back({"上一页", kPreviousPageCommand});
  buttons.push_back({"下一页", kNextPageCommand});
  buttons.push_back({"关闭", IDCANCEL});
  // Buttons are 70 wide and 76 apart, so the four start at 6, 82, 158 and 234. That leaves x at
  // 310 and puts the page label at 320.
  int x = 6;
  for (const Strip& b : buttons) {
    AddControl(window, "Button", b.text, BS_PUSHBUTTON, x, 4, 70, 24, b.id);
    x += 76;
  }
  AddControl(window, "Static", "", SS_LEFT | SS_CENTERIMAGE, x + 10, 4, 140, 24, kPageLabelId);
  ShowPageNumber(window, state);
}

// All page changes go through here, so callers may ask for a page outside the range. On the last
// of three pages, a request for index 3 is brought back to 2, equals the current page and repaints
// nothing.
void TurnPage(HWND window, ModalState& state, int page) {
  if (state.pageCount <= 0) return;
  page = std::max(0, std::min(page, state.pageCount - 1));
  if (page == state.page) return;
  state.page = page;
  ShowPageNumber(window, state);
  RECT area;
  GetClientRect(window, &area);
  // The button strip does not change with the page, so it is left out of the repaint.
  area.top = kStripHeight;
  InvalidateRect(window, &area, TRUE);
}

// Serves all three window classes and tells them apart by state->view. It never destroys the
// window itself: setting ended lets RunModal leave its loop and clean up.
LRESULT CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // Stored before the controls are made, so that messages arriving while they are created
    // already find the state.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    if (auto* state = reinterpret_cast<ModalState*>(create->lpCreateParams)) CreateControls(window, *state);
    return 0;
  }
  ModalState* state = StateOf(window);
  // Some messages come before WM_CREATE, and others while the window is being destroyed. Neither
  // has a state to work on.
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: {
      WORD command = LOWORD(wParam);
      if (command == kReportPrintCommand && state->report) {
        // Print may throw when printing fails. The exception is turned into a message box here and
        // the preview stays open, instead of unwinding through the message loop.
        try {
          state->report->Print();
        } catch (const Exception& error) {
          MessageBoxA(window, error.what(), "打印", MB_OK | MB_ICONERROR);
        }
      } else if (command == kPreviousPageCommand) {
        TurnPage(window, *state, state->page - 1);
      } else if (command == kNextPageCommand) {
        TurnPage(window, *state, state->page + 1);
      } else if (command == kSaveCommand) {
        // Saving goes through the window's own message, so the button and any other sender take
        // the same path and get the same TRUE or FALSE.
        if (!SendMessageA(window, WM_REPORT_SAVE, 0, 0)) MessageBoxA(window, "保存失败", "报表设计", MB_OK | MB_ICONWARNING);
      } else if (command == IDOK || command == IDCANCEL) {
        // The page windows' close button carries IDCANCEL, so it ends them by this branch too.
        state->result = command;
        state->ended = true;
      }
      // A button pressed with the mouse hands the keys back to the window (the page keys).
      if (lParam && !state->ended && IsWindow(window)) SetFocus(window);
      return 0;
    }
    // Not passed on to DefWindowProcA, which would destroy the window while RunModal still has to
    // enable the owner again.
    case WM_CLOSE:
      state->ended = true;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) state->ended = true;
      // Reached when the dialog window itself has the focus. On a button, FilterKeys turns Enter
      // into a click first.
      if (wParam == VK_RETURN && state->view == ModalState::Dialog) {
        state->result = IDOK;
        state->ended = true;
      }
      if (wParam == VK_NEXT) TurnPage(window, *state, state->page + 1);
      if (wParam == VK_PRIOR) TurnPage(window, *state, state->page - 1);
      if (wParam == VK_HOME) TurnPage(window, *state, 0);
      if (wParam == VK_END) TurnPage(window, *state, state->pageCount - 1);
      return 0;
    case WM_PAINT:
      if (state->view == ModalState::Dialog) return DefWindowProcA(window, message, wParam, lParam);
      PaintView(window, *state);
      return 0;
    case WM_ERASEBKGND:
      if (state->view == ModalState::Dialog) return DefWindowProcA(window, message, wParam, lParam);
      return 1;  // the page view paints all of itself
    case WM_REPORT_GETPAGE: return state->page;
    case WM_REPORT_GETPAGECOUNT: return state->pageCount;
    case WM_REPORT_SAVE:
      // A report without a file name has nowhere to be saved, which the sender sees as a failure.
      if (!state->report || state->report->FileName.empty()) return FALSE;
      try {
        state->report->SaveToFile(state->report->FileName);
        return TRUE;
      } catch (const Exception&) {
        return FALSE;
      }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  for (const char* name : {kReportPreviewClass, kReportDesignerClass, kReportDialogClass}) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ModalProc;
    wc.lpszClassName = name;
    // Win32 takes a system colour in place of a brush when it is given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
  }
  registered = true;
}

// Keys typed on a button of the window work as they would on the window itself: Enter presses a
// button, and the page and closing keys go to the window.
bool FilterKeys(HWND window, const MSG& msg) {
  // Returning false leaves the message to the usual dispatch. Keys sent to the window itself need
  // no help, and neither do those of windows outside it.
  if (msg.message != WM_KEYDOWN || msg.hwnd == window || !IsChild(window, msg.hwnd)) return false;
  if (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE) {
    SendMessageA(msg.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  if (msg.wParam == VK_ESCAPE || msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR || msg.wParam == VK_HOME ||
      msg.wParam == VK_END) {
    SendMessageA(window, WM_KEYDOWN, msg.wParam, msg.lParam);
    return true;
  }
  return false;
}

// Runs a modal window, centred on its owner (or the screen); returns IDOK or IDCANCEL.
int RunModal(const char* className, const std::string& title, ModalState& state, int width, int height,
             int unattendedAnswer) {
  // Only with neither a hook nor a display is the question skipped. The callers pass IDOK, so an
  // unattended print or export goes ahead.
  if (!winlayer::HasModalHook() && !winlayer::HasDisplay()) return unattendedAnswer;
  RegisterClasses();
  // Must be read before the new window exists and becomes the active one itself.
  HWND owner = GetActiveWindow();
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &area);
  // Half of the two edges' sum less the width: on a screen 1920 wide, a window of 800 starts at (0
  // + 1920 - 800) / 2 = 560. One wider than its owner may come out negative and is held at 0.
  int x = std::max<int>(0, (area.left + area.right - width) / 2);
  int y = std::max<int>(0, (area.top + area.bottom - height) / 2);
  HWND window = CreateWindowExA(0, className, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x, y,
                                width, height, owner, nullptr, nullptr, &state);
  if (!window) return IDCANCEL;
  // A disabled owner takes no input, which is what makes the window modal. It happens after the
  // creation check, so a failed creation leaves the owner usable.
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  SetFocus(state.view == ModalState::Dialog ? GetDlgItem(window, IDOK) : window);
  winlayer::RunFilteredModalLoop(
      window, [&] { return state.ended || !IsWindow(window); },
      [&](MSG& msg) { return IsWindow(window) && FilterKeys(window, msg); });
  // The owner has to be enabled before the window goes, or the system would pass the activation to
  // some other window.
  if (owner) EnableWindow(owner, TRUE);
  // Messages sent during destruction then find no state and take the default path.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return state.result;
}

// Turns a list such as "3,1-2,2" into the set {1, 2, 3}, sorted and without duplicates. Numbers
// are one-based and cut to the report: "2-9" of three pages gives {2, 3}, and a reversed range
// such as "3-1" adds nothing.
std::set<int> ParsePageNumbers(const std::string& text, int pageCount) {
  std::set<int> pages;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    int from = 0, to = 0;
    // The range form must be tried first, since "%d" alone would accept "2-9" as page 2.
    if (std::sscanf(part.c_str(), "%d-%d", &from, &to) == 2) {
    } else if (std::sscanf(part.c_str(), "%d", &from) == 1) {
      to = from;
    } else {
      continue;
    }
    for (int p = std::max(from, 1); p <= std::min(to, pageCount); ++p) pages.insert(p);
  }
  // Blank text means every page. Text that names no existing page, such as "9" of three, leaves
  // the set empty instead.
  if (pages.empty() && text.find_first_not_of(" ") == std::string::npos) {
    for (int p = 1; p <= pageCount; ++p) pages.insert(p);
  }
  return pages;
}

bool ProgramExists(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs a program with its arguments, no shell in between; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure. The child then leaves with _exit, so it neither runs the parent's
    // exit handlers nor flushes its copied buffers a second time; the parent sees 127 as a failed
    // run.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program and returns what it wrote to its standard output; empty when it could not run.
std::string ProgramOutput(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return "";
  }
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    close(pipeEnds[0]);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end has to go, or read would never report the end of the
  // output.
  close(pipeEnds[1]);
  std::string output;
  char buffer[1024];
  ssize_t n;
  // The output is drained before the wait: a child that fills the pipe blocks until someone reads,
  // and waiting for it first would never end.
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return output;
}

// A printer named in the options is taken as it is; without one the print service must have a
// default destination, which lpstat reports as "...: name" on its one line.
bool HasPrintDestination(const std::string& printer) {
  if (!ProgramExists("lp")) return false;
  if (!printer.empty()) return true;
  // The C locale keeps the answer untranslated. With a default it has a name after the colon;
  // without one the text has no colon, or only blanks after it.
  std::string answer = ProgramOutput({"env", "LC_ALL=C", "lpstat", "-d"});
  size_t colon = answer.find(':');
  return colon != std::string::npos && answer.find_first_not_of(" \r\n", colon + 1) != std::string::npos;
}

std::string PrintFolder() {
  const char* folder = std::getenv("WINLAYER_PRINT_FOLDER");
  return folder && *folder ? folder : winlayer::DataFolder() + "/printed";
}

}  // namespace

void TReport::ShowPreparedReport() {
  ModalState state;
  state.view = ModalState::Preview;
  state.pageCount = static_cast<int>(prepared_.size());
  state.report = this;
  RunModal(kReportPreviewClass, "预览", state, 800, 600, IDOK);
}

void TReport::ShowReport() {
  PrepareReport(true);
  ShowPreparedReport();
}

void TReport::DesignReport() {
  ModalState state;
  state.view = ModalState::Designer;
  state.report = this;
  state.pageCount = static_cast<int>(pages_.size());
  RunModal(kReportDesignerClass, "报表设计 - " + FileName, state, 900, 650, IDOK);
}

// Returns false only when the options dialog is cancelled. The chosen pages become one PDF, which
// either stays in the print folder or goes to lp and is then removed.
bool TReport::Print() {
  if (prepared_.empty()) PrepareReport(true);
  if (PrintOptions.ShowDialog) {
    ModalState state;
    state.report = this;
    state.summary = "打印机：" + (PrintOptions.Printer.empty() ? std::string("默认打印机") : PrintOptions.Printer) +
                    "\n页码：" + (PrintOptions.PageNumbers.empty() ? std::string("全部") : PrintOptions.PageNumbers) +
                    "（共 " + std::to_string(prepared_.size()) + " 页）\n份数：" +
                    std::to_string(std::max(1L, PrintOptions.Copies)) + (PrintOptions.Collate ? "，逐份打印" : "");
    if (RunModal(kReportDialogClass, "打印", state, 360, 240, IDOK) != IDOK) return false;
  }
  std::set<int> selected = ParsePageNumbers(PrintOptions.PageNumbers, static_cast<int>(prepared_.size()));
  std::vector<TPreparedPage> pages;
  // The set holds page numbers from 1, the vector counts from 0. ParsePageNumbers has already cut
  // them to the existing pages.
  for (int p : selected) pages.push_back(prepared_[static_cast<size_t>(p - 1)]);
  long copies = std::max(1L, PrintOptions.Copies);
  bool toFolder = std::getenv("WINLAYER_PRINT_FOLDER") != nullptr || !HasPrintDestination(PrintOptions.Printer);
  if (toFolder && copies > 1) {
    // Printed to a file, the copies are laid out as a printer would deliver them.
    std::vector<TPreparedPage> all;
    if (PrintOptions.Collate) {
      // Two copies of pages 1 and 3 come out as 1, 3, 1, 3 when collated, and as 1, 1, 3, 3
      // otherwise.
      for (long c = 0; c < copies; ++c) all.insert(all.end(), pages.begin(), pages.end());
    } else {
      for (const auto& page : pages) all.insert(all.end(), static_cast<size_t>(copies), page);
    }
    pages = std::move(all);
  }
  std::string folder = toFolder ? PrintFolder() : "/tmp";
  // The data folder itself may not be there yet.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::string base = FileName.empty() ? std::string("report") : FileName;
  // Both separators are looked for, so a path written with backslashes also gives just its last
  // part.
  size_t cut = base.find_last_of("\\/");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  // The sequence number keeps two prints of one second apart.
  static std::atomic<unsigned> printed{0};
  std::string file = folder + "/" + base + "-" + std::to_string(std::time(nullptr)) + "-" +
                     std::to_string(getpid()) + "-" + std::to_string(++printed) + ".pdf";
  TPDFExport pdf(nullptr);
  pdf.FileName = file;
  pdf.Write(pages);
  if (toFolder) return true;
  // Each argument reaches lp as it is, so a printer name with blanks stays one argument. The
  // copies are left to the print service here, and the file holds each page once.
  std::vector<std::string> command = {"lp", "-s", "-n", std::to_string(copies), "-o",
                                      PrintOptions.Collate ? "collate=true" : "collate=false"};
  if (!PrintOptions.Printer.empty()) {
    command.push_back("-d");
    command.push_back(PrintOptions.Printer);
  }
  command.push_back(file);
  bool ok = RunProgram(command);
  // Removed before the result is looked at, so a failed print leaves no file behind either.
  unlink(file.c_str());
  if (!ok) throw Exception("打印失败: " + (PrintOptions.Printer.empty() ? std::string("默认打印机") : PrintOptions.Printer));
  return true;
}

// False means no filter or a cancelled dialog. A failure to write comes out of the filter as an
// exception.
bool TReport::Export(TReportExportFilter* filter) {
  if (!filter) return false;
  if (prepared_.empty()) PrepareReport(true);
  if (filter->ShowDialog) {
    ModalState state;
    state.report = this;
    state.summary = "格式：" + filter->FormatName() + "\n文件：" + filter->FileName + "\n页数：" +
                    std::to_string(prepared_.size());
    if (RunModal(kReportDialogClass, "导出 " + filter->FormatName(), state, 360, 240, IDOK) != IDOK) return false;
  }
  filter->Write(prepared_);
  return true;
}

}  // namespace vcl
