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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PathMap.h"
#include "Render.h"
#include "ReportWindows.hpp"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace vcl {
namespace {

struct ModalState {
  enum View { Dialog, Preview, Designer } view = Dialog;
  bool ended = false;
  int result = IDCANCEL;
  int page = 0;
  int pageCount = 0;
  TReport* report = nullptr;
};

// The designer's picture of a page template: its bands one below the other, each named at its
// right, with their objects as written (expressions unresolved).
TPreparedPage DesignView(const TReportPageTemplate& page) {
  TPreparedPage view;
  view.width = page.width;
  double y = page.margin;
  for (const auto& band : page.bands) {
    TReportObject name;
    name.left = page.margin;
    name.top = y;
    name.width = std::max(1.0, page.width - 2 * page.margin);
    name.height = band.height;
    name.size = 5;
    name.align = "right";
    name.color = 0x909090;
    name.text = band.kind + (band.dataset.empty() ? "" : " · " + band.dataset);
    view.objects.push_back(name);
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
  view.height = std::max(page.height, y + page.margin);
  return view;
}

// The page as large as the client area allows, on a grey desk.
void PaintPageView(HWND window, const TPreparedPage* page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  const double gap = 12;
  if (page && page->width > 0 && page->height > 0) {
    double scale = std::min((client.right - 2 * gap) / page->width, (client.bottom - 2 * gap) / page->height);
    cairo_t* cr = scale > 0 ? winlayer::BeginDcCairo(dc) : nullptr;
    if (cr) {
      cairo_translate(cr, std::floor((client.right - page->width * scale) / 2), gap);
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
  if (!state.report || state.page >= state.pageCount) return PaintPageView(window, nullptr);
  if (state.view == ModalState::Preview) {
    return PaintPageView(window, &state.report->PreparedPages()[static_cast<size_t>(state.page)]);
  }
  TPreparedPage view = DesignView(state.report->Pages()[static_cast<size_t>(state.page)]);
  PaintPageView(window, &view);
}

ModalState* StateOf(HWND window) { return reinterpret_cast<ModalState*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

LRESULT CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return 0;
  }
  ModalState* state = StateOf(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kReportPrintCommand && state->report) {
        try {
          state->report->Print();
        } catch (const Exception& error) {
          MessageBoxA(window, error.what(), "打印", MB_OK | MB_ICONERROR);
        }
        return 0;
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        state->result = LOWORD(wParam);
        state->ended = true;
      }
      return 0;
    case WM_CLOSE:
      state->ended = true;
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) state->ended = true;
      if (wParam == VK_NEXT && state->page + 1 < state->pageCount) ++state->page;
      if (wParam == VK_PRIOR && state->page > 0) --state->page;
      if (wParam == VK_HOME) state->page = 0;
      if (wParam == VK_END && state->pageCount > 0) state->page = state->pageCount - 1;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      if (state->view == ModalState::Dialog) return DefWindowProcA(window, message, wParam, lParam);
      PaintView(window, *state);
      return 0;
    case WM_REPORT_GETPAGE: return state->page;
    case WM_REPORT_GETPAGECOUNT: return state->pageCount;
    case WM_REPORT_SAVE:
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
    RegisterClassA(&wc);
  }
  registered = true;
}

// Runs a modal window; returns IDOK or IDCANCEL.
int RunModal(const char* className, const std::string& title, ModalState& state, int width, int height,
             int unattendedAnswer) {
  if (!winlayer::HasModalHook() && !winlayer::HasDisplay()) return unattendedAnswer;
  RegisterClasses();
  HWND owner = GetActiveWindow();
  HWND window = CreateWindowExA(0, className, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner, nullptr, nullptr, &state);
  if (!window) return IDCANCEL;
  if (owner) EnableWindow(owner, FALSE);
  winlayer::RunModalLoop(window, [&] { return state.ended || !IsWindow(window); });
  if (owner) EnableWindow(owner, TRUE);
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  return state.result;
}

std::set<int> ParsePageNumbers(const std::string& text, int pageCount) {
  std::set<int> pages;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) {
    int from = 0, to = 0;
    if (std::sscanf(part.c_str(), "%d-%d", &from, &to) == 2) {
    } else if (std::sscanf(part.c_str(), "%d", &from) == 1) {
      to = from;
    } else {
      continue;
    }
    for (int p = std::max(from, 1); p <= std::min(to, pageCount); ++p) pages.insert(p);
  }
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
  close(pipeEnds[1]);
  std::string output;
  char buffer[1024];
  ssize_t n;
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

bool TReport::Print() {
  if (prepared_.empty()) PrepareReport(true);
  if (PrintOptions.ShowDialog) {
    ModalState state;
    state.report = this;
    if (RunModal(kReportDialogClass, "打印", state, 360, 240, IDOK) != IDOK) return false;
  }
  std::set<int> selected = ParsePageNumbers(PrintOptions.PageNumbers, static_cast<int>(prepared_.size()));
  std::vector<TPreparedPage> pages;
  for (int p : selected) pages.push_back(prepared_[static_cast<size_t>(p - 1)]);
  long copies = std::max(1L, PrintOptions.Copies);
  bool toFolder = std::getenv("WINLAYER_PRINT_FOLDER") != nullptr || !HasPrintDestination(PrintOptions.Printer);
  if (toFolder && copies > 1) {
    // Printed to a file, the copies are laid out as a printer would deliver them.
    std::vector<TPreparedPage> all;
    if (PrintOptions.Collate) {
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
  std::vector<std::string> command = {"lp", "-s", "-n", std::to_string(copies), "-o",
                                      PrintOptions.Collate ? "collate=true" : "collate=false"};
  if (!PrintOptions.Printer.empty()) {
    command.push_back("-d");
    command.push_back(PrintOptions.Printer);
  }
  command.push_back(file);
  bool ok = RunProgram(command);
  unlink(file.c_str());
  if (!ok) throw Exception("打印失败: " + (PrintOptions.Printer.empty() ? std::string("默认打印机") : PrintOptions.Printer));
  return true;
}

bool TReport::Export(TReportExportFilter* filter) {
  if (!filter) return false;
  if (prepared_.empty()) PrepareReport(true);
  if (filter->ShowDialog) {
    ModalState state;
    state.report = this;
    if (RunModal(kReportDialogClass, "导出 " + filter->FormatName(), state, 360, 240, IDOK) != IDOK) return false;
  }
  filter->Write(prepared_);
  return true;
}

}  // namespace vcl
