/*
 * Runs the seat layout editor in a window of its own against a local server and plays scripted
 * input into the modal dialogs it opens. A test queues its steps and then opens a dialog; the
 * modal hook runs the current step on each pass and goes on to the next once it returns true.
 * Message boxes are answered with OK and their texts kept for the test. OLE and the grid control
 * are set up once per suite, while each test has a data folder that is also its current folder.
 * The database helpers read the server's file directly, so a test can compare what is stored with
 * what is shown.
 */
#include "LayoutFixture.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "HttpTask.h"
#include "LayoutService.h"
#include "QuintaraApp.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInTexts.h"
#include "VenueProtocol.h"
#include "objbase.h"
#include "ole2.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"

namespace layouttest {

namespace {

constexpr UINT_PTR kScriptTimer = 0x5C18;

struct ScriptClock {
  std::chrono::steady_clock::time_point deadline;
};
// Script sets the deadline and the modal hook checks it. It matters only while steps remain, so it
// needs no value before the first script.
ScriptClock g_script;

}  // namespace

// The step returns true whatever the action does, so the action runs exactly once.
Step Do(std::function<void(HWND)> action) {
  return [action](HWND dialog) {
    action(dialog);
    return true;
  };
}

// The condition is asked again on each pass until it holds, so it must be able to run many times.
Step Until(std::function<bool(HWND)> condition) { return condition; }

Step SetText(int id, const std::string& text) {
  return Do([id, text](HWND dialog) { SetDlgItemTextA(dialog, id, text.c_str()); });
}

Step Click(int id) {
  return Do([id](HWND dialog) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); });
}

// The keys are posted, not sent, so that they pass through the dialog's message loop, where Enter
// is turned into the default button. They go to the control with the focus, or to the dialog if
// the focus is outside it.
Step PressEnter() {
  return Do([](HWND dialog) {
    HWND focus = GetFocus();
    HWND target = focus && IsChild(dialog, focus) ? focus : dialog;
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(target, WM_KEYUP, VK_RETURN, 0);
  });
}

std::vector<std::string> Items(HWND dialog, int id) {
  std::vector<std::string> items;
  HWND box = GetDlgItem(dialog, id);
  int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    SendMessageA(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

Step Choose(int id, const std::string& name) {
  return Do([id, name](HWND dialog) {
    std::vector<std::string> items = Items(dialog, id);
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == name) index = static_cast<int>(i);
    // A failed assertion leaves only the action; the step still counts as done and the script goes
    // on. If a name occurs twice, the last one is chosen.
    ASSERT_GE(index, 0) << name;
    HWND box = GetDlgItem(dialog, id);
    SendMessageA(box, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
    // sent by hand. Without it the dialog would not load the next level.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  });
}

Step WaitForItems(int id, int count) {
  return Until([id, count](HWND dialog) { return SendMessageA(GetDlgItem(dialog, id), CB_GETCOUNT, 0, 0) >= count; });
}

std::string ControlText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// ---------------------------------------------------------------------------------------------
std::string* LayoutFixture::home_ = nullptr;

// Runs once for all tests of the suite. The process id in the folder name keeps parallel runs
// apart. The grid control is registered from its library here, since the editor creates it through
// OLE.
void LayoutFixture::SetUpTestSuite() {
  home_ = new std::string(std::filesystem::temp_directory_path() / ("venue-layout-" + std::to_string(getpid())));
  std::filesystem::create_directories(*home_);
  setenv("WINLAYER_HOME", home_->c_str(), 1);
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  AfxEnableControlContainer();
  winlayer::EnsureStandardControls();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  ASSERT_NE(nullptr, library);
  auto registerServer =
      reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  ASSERT_EQ(S_OK, registerServer());
}

void LayoutFixture::TearDownTestSuite() {
  OleUninitialize();
  std::filesystem::remove_all(*home_);
  delete home_;
}

void LayoutFixture::SetUp() {
  // mkdtemp writes the final name over the X characters, so the pattern has to be an array that
  // can be changed.
  char pattern[] = "/tmp/venue-layout-data-XXXXXX";
  data_ = mkdtemp(pattern);
  char cwd[4096];
  previousFolder_ = getcwd(cwd, sizeof cwd);
  // The dialogs keep their settings in the current folder.
  ASSERT_EQ(0, chdir(data_.c_str()));
  winlayer::SetMessageBoxHook([this](const winlayer::MessageBoxCall& call) {
    messages_.push_back(call.text);
    return IDOK;
  });
  // Called when a modal window starts and on its later passes. The hook holds a pointer to this
  // fixture, so TearDown has to remove it.
  winlayer::SetModalHook([this](HWND window, winlayer::ModalEvent event) {
    if (event == winlayer::ModalEvent::Started) {
      dialogs_.push_back(window);
      if (ScriptDone()) {
        // Nothing was meant to open here: say so and close it, rather than wait for nobody.
        ADD_FAILURE() << "an unexpected modal window opened";
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      // A tick keeps idle passes coming while a step waits for a reply.
      SetTimer(window, kScriptTimer, 20, nullptr);
    }
    // A step that never comes true would hang the test, so after the deadline the rest of the
    // script is dropped and the dialog cancelled. Dropping it first also keeps the failure from
    // being reported again on the next pass.
    if (std::chrono::steady_clock::now() > g_script.deadline && !ScriptDone()) {
      ADD_FAILURE() << "the dialog script stopped at step " << next_;
      next_ = steps_.size();
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (!ScriptDone() && steps_[next_](window)) {
      ++next_;
      // The empty message wakes the loop, so the next step follows at once instead of waiting for
      // the 20 ms timer.
      PostMessageA(window, WM_NULL, 0, 0);
    }
  });
}

void LayoutFixture::TearDown() {
  // The windows go first, while the hooks and the server they may still use are there. The servers
  // stop before their data folder is deleted.
  if (host_) {
    if (::IsWindow(host_->m_hWnd)) host_->DestroyWindow();
    delete host_;  // and the editor with it
    host_ = nullptr;
    editor_ = nullptr;
  }
  if (::IsWindow(parent_.m_hWnd)) parent_.DestroyWindow();
  winlayer::PumpPending();
  winlayer::SetModalHook(nullptr);
  winlayer::SetMessageBoxHook(nullptr);
  if (server_) server_->Stop();
  if (loopback_) loopback_->Stop();
  // The code page is global and StartLoopback changes it, so it is put back for the next test.
  SetServerCodePage(ServerCodePage::kGbk);
  (void)chdir(previousFolder_.c_str());
  std::filesystem::remove_all(data_);
  CWnd::DeleteTempMap();
}

// The demo data must be in the folder before the server starts on it. The login runs directly on
// this thread, so the cookie is there when Run returns; the address and the cookie then go into
// the application object for the editor's requests.
void LayoutFixture::StartStandIn(const std::string& login, const std::string& password) {
  std::filesystem::copy_file(STANDIN_DEMO_DATA, data_ + "/" + kDemoDataFileName);
  server_ = std::make_unique<standin::StandInServer>();
  standin::AddLayoutService(*server_);
  ASSERT_TRUE(server_->Start(data_, 0)) << server_->Error();
  std::string body = std::string(kUserField) + login + kPasswordField + password + kTypedBodySuffix + kMacField + "00";
  CHttpTask task;
  task.SetRequest(server_->BaseUrl(), "", body, nullptr);
  task.PrepareRun();
  task.Run();
  cookie_ = task.m_request.m_cookie;
  ASSERT_FALSE(cookie_.empty());
  theApp.m_serverAddress.m_url = server_->BaseUrl();
  theApp.m_profile.m_sessionCookie = cookie_;
}

void LayoutFixture::StartLoopback() {
  loopback_ = std::make_unique<loopback::LoopbackServer>();
  ASSERT_TRUE(loopback_->Start());
  cookie_ = "test-session";
  // The canned replies are written in UTF-8.
  SetServerCodePage(ServerCodePage::kUtf8);
  theApp.m_serverAddress.m_url = loopback_->BaseUrl();
  theApp.m_profile.m_sessionCookie = cookie_;
}

void LayoutFixture::OpenEditor(int width, int height) {
  // A window class takes a system colour as its index plus one.
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  ASSERT_TRUE(parent_.CreateEx(0, className, "layout", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                               nullptr, nullptr));
  editor_ = new CSeatLayoutDlg;
  host_ = new CScrollHostDlg;
  ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, editor_, host_));
  host_->MoveWindow(0, 0, width, height);
  host_->ShowWindow(SW_SHOW);  // as the tab manager shows its page
  editor_->FitToParent();
}

bool LayoutFixture::Load(const std::string& key, const std::string& layoutKey) {
  // The count is taken before the call. The window may still be enabled when the wait begins, so a
  // new request has to be seen as well.
  size_t before = Requests();
  editor_->LoadLayout(key, layoutKey);
  return winlayer::PumpUntil([&] { return Requests() > before && editor_->IsWindowEnabled(); }, 15000);
}

// A successful change makes two requests, the change itself and the reload after it. The count
// passed in must therefore date from before the change.
bool LayoutFixture::WaitForReload(size_t before) {
  return winlayer::PumpUntil(
      [&] {
        return Requests() >= before + 2 && editor_->IsWindowEnabled() && !editor_->m_changePending &&
               editor_->m_reloadButton.IsWindowEnabled();
      },
      15000);
}

// The 20 seconds cover the whole script and start here, not when the dialog opens.
void LayoutFixture::Script(std::vector<Step> steps) {
  steps_ = std::move(steps);
  next_ = 0;
  g_script.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
}

void LayoutFixture::ClickEditorButton(int id) { editor_->GetDlgItem(id)->SendMessage(BM_CLICK); }

// Gives the centre of a cell, counted from 1. The size of row 1 and column 1 is used for all
// cells, so the grid must be evenly spaced. With cells 30 wide and 20 high, row 2, column 3 is at
// x = 2 * 30 + 15 = 75 and y = 44 + 20 + 10 = 74.
POINT LayoutFixture::CellPoint(int row, int column) {
  const BYTE one[] = VTS_I4;
  long height = 0, width = 0;
  editor_->m_grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &height, one, 1);
  editor_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &width, one, 1);
  // Below the banner (18 pixels high, 10 from the top, 8 of margin); no number bands.
  const long banner = 18 + 10 + 8;
  return {static_cast<LONG>((column - 1) * width + width / 2), static_cast<LONG>(banner + (row - 1) * height + height / 2)};
}

void LayoutFixture::Drag(int row1, int column1, int row2, int column2) {
  // The mouse messages must go to the control's own window, not to the one that hosts it.
  HWND grid = winlayer::HostedControlWindow(editor_->m_grid.GetSafeHwnd());
  POINT a = CellPoint(row1, column1), b = CellPoint(row2, column2);
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
}

void LayoutFixture::ControlClick(int row, int column) {
  HWND grid = winlayer::HostedControlWindow(editor_->m_grid.GetSafeHwnd());
  POINT a = CellPoint(row, column);
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(a.x, a.y));
  SendMessageA(grid, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(a.x, a.y));
}

std::string LayoutFixture::Attribute(int row, int column, int index) {
  return static_cast<LPCTSTR>(editor_->m_grid.GetCell(row, column).GetAttribute(kSeatAttrNames[index]));
}

std::vector<std::pair<int, int>> LayoutFixture::SelectedCells() const {
  std::vector<std::pair<int, int>> cells;
  for (const CSeatInfo& seat : editor_->m_selection) cells.emplace_back(seat.row, seat.column);
  return cells;
}

namespace {
// Returns all values of all rows joined by "|", with NULL as empty text; a query that cannot be
// run gives an empty string. The file is opened read-only, so a check cannot change what it
// examines. SQLite wants the handle closed even after a failed open, and finalizing a null
// statement does nothing.
std::string Query(const std::string& file, const std::string& sql, const std::vector<std::string>& values) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          const unsigned char* text = sqlite3_column_text(stmt, c);
          if (!result.empty()) result += "|";
          result += text ? reinterpret_cast<const char*>(text) : "";
        }
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}
}  // namespace

std::string LayoutFixture::SeatIdAt(const std::string& layout, int row, int column) {
  return Query(data_ + "/quintara.db", "SELECT id FROM layout_seats WHERE layout = ? AND row = ? AND col = ?",
               {layout, std::to_string(row), std::to_string(column)});
}

// The column name is put into the SQL text because only values can be bound.
std::string LayoutFixture::SeatValue(const std::string& layout, const std::string& id, const char* column) {
  return Query(data_ + "/quintara.db", std::string("SELECT ") + column + " FROM layout_seats WHERE layout = ? AND id = ?",
               {layout, id});
}

// Sorted by id, so two digests are equal as long as none of the listed columns has changed,
// whatever order the rows are stored in.
std::string LayoutFixture::LayoutDigest(const std::string& layout) {
  return Query(data_ + "/quintara.db",
               "SELECT id, row, col, number_a, number_b, limit_b, section, seatrow, kind, state FROM layout_seats"
               " WHERE layout = ? ORDER BY id",
               {layout});
}

int LayoutFixture::SeatCount(const std::string& layout) {
  return std::atoi(Query(data_ + "/quintara.db", "SELECT COUNT(*) FROM layout_seats WHERE layout = ?", {layout}).c_str());
}

// Counts for whichever server the test started, and gives 0 if there is none.
size_t LayoutFixture::Requests() const {
  if (server_) return server_->RequestCount();
  return loopback_ ? loopback_->RequestCount() : 0;
}

std::vector<std::string> LayoutFixture::Messages() { return messages_; }
void LayoutFixture::ClearMessages() { messages_.clear(); }

}  // namespace layouttest
