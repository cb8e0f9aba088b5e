/*
 * Gives sale tests a private home, folders, a running server and a logged-in session, plus helpers
 * to drive and inspect windows. The suite prepares COM and the grid control once; each test then
 * gets its own folder tree, server and message box hook. Login stores its cookie in theApp, so the
 * server must be started before it. ModalScript works through the process-wide modal hook, feeding
 * steps to whichever dialog is open.
 */
#include "SaleTestInstall.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AssignService.h"
#include "BuyerService.h"
#include "CheckoutService.h"
#include "HttpTask.h"
#include "MapService.h"
#include "QuintaraApp.h"
#include "PrintService.h"
#include "SaleService.h"
#include "ServerProtocol.h"
#include "StandInTexts.h"
#include "VenueService.h"
#include "afxdisp.h"
#include "objbase.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

std::string* SaleTestInstall::home_ = nullptr;

namespace {

constexpr UINT_PTR kScriptTimer = 0x5C18;
// The script the modal hook serves. There is one slot, so scripts are used one at a time.
ModalScript* g_script = nullptr;

}  // namespace

void SaleTestInstall::SetUpTestSuite() {
  char pattern[] = "/tmp/sale-screen-home-XXXXXX";
  // mkdtemp writes the generated name over the X characters, which is why the pattern is a local
  // array and not a literal.
  home_ = new std::string(mkdtemp(pattern));
  setenv("WINLAYER_HOME", home_->c_str(), 1);
  CoInitialize(nullptr);
  AfxEnableControlContainer();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  ASSERT_NE(nullptr, library);
  auto registerServer =
      reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  ASSERT_EQ(S_OK, registerServer());
}

void SaleTestInstall::TearDownTestSuite() {
  CoUninitialize();
  std::filesystem::remove_all(*home_);
  delete home_;
  home_ = nullptr;
}

void SaleTestInstall::SetUp() {
  char pattern[] = "/tmp/sale-screen-XXXXXX";
  root_ = mkdtemp(pattern);
  mkdir((root_ + "/server").c_str(), 0755);
  mkdir(CurrentFolder().c_str(), 0755);
  // Each test has a Windows folder of its own: no picture stays from the one before.
  setenv("WINLAYER_WINDOWS_DIR", (root_ + "/windows").c_str(), 1);
  char cwd[4096];
  // Kept because the test runs inside its own folder; TearDown must leave that folder before
  // deleting it.
  previousFolder_ = getcwd(cwd, sizeof cwd);
  ASSERT_EQ(0, chdir(CurrentFolder().c_str()));
  // Written before StartServer, whose login needs this operator and password.
  std::ofstream(root_ + "/server/" + kDemoDataFileName)
      << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
      << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\nfunctions=10\n";
  messages_.clear();
  messageAnswer_ = IDOK;
  // The answer is read at each call, so a test can change messageAnswer_ between two boxes.
  winlayer::SetMessageBoxHook([this](const winlayer::MessageBoxCall& call) {
    messages_.push_back(call.text);
    return messageAnswer_;
  });
  StartServer();
}

// The hooks go first, as the message hook captures this object. Messages still pending are then
// handled while the server is running, and the folders are removed last, after the server has
// stopped and the old working folder is back.
void SaleTestInstall::TearDown() {
  winlayer::SetMessageBoxHook(nullptr);
  winlayer::SetModalHook(nullptr);
  winlayer::PumpPending();
  CWnd::DeleteTempMap();
  StopServer();
  if (chdir(previousFolder_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previousFolder_;
  unsetenv("WINLAYER_WINDOWS_DIR");
  std::filesystem::remove_all(root_);
}

// The test's own setup runs before the services are added and before the start. The address is
// read only after Start has succeeded, and the login comes last because it posts to that address.
void SaleTestInstall::StartServer() {
  server_ = std::make_unique<standin::StandInServer>();
  if (serverSetup_) serverSetup_(*server_);
  standin::AddVenueService(*server_);
  standin::AddSaleService(*server_);
  standin::AddPrintService(*server_);
  standin::AddMapService(*server_);
  standin::AddCheckoutService(*server_);
  standin::AddBuyerService(*server_);
  standin::AddAssignService(*server_);
  ASSERT_TRUE(server_->Start(root_ + "/server", 0)) << server_->Error();
  theApp.m_serverAddress.m_url = server_->BaseUrl();
  ASSERT_TRUE(Login());
}

void SaleTestInstall::StopServer() {
  if (server_) server_->Stop();
}

bool SaleTestInstall::Login() {
  std::string body = std::string(kUserField) + "demo" + kPasswordField + "demo-pass" + kTypedBodySuffix + kMacField + "00";
  CHttpTask task;
  task.SetRequest(server_->BaseUrl(), "", body, nullptr);
  task.PrepareRun();
  task.Run();
  theApp.m_profile.m_sessionCookie = task.m_request.m_cookie;
  return !task.m_request.m_cookie.empty();
}

std::string SaleTestInstall::WindowsFolder() const { return root_ + "/windows"; }
std::string SaleTestInstall::PictureFolder() const { return WindowsFolder() + "/VenuePictures"; }

// A failing statement is reported with its text but does not end the test. The error pointer stays
// null on success, which sqlite3_free accepts.
void SaleTestInstall::Sql(const std::string& statement) {
  char* error = nullptr;
  int rc = sqlite3_exec(server_->Database().Handle(), statement.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(SQLITE_OK, rc) << (error ? error : "") << " in " << statement;
  sqlite3_free(error);
}

// The time limit runs from construction, not from the opening of the dialog, and covers all the
// steps together.
ModalScript::ModalScript(std::vector<Step> steps, unsigned limitMs)
    : steps_(std::move(steps)), deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs)) {
  g_script = this;
  winlayer::SetModalHook([](HWND modal, winlayer::ModalEvent event) {
    ModalScript* script = g_script;
    if (!script) return;
    // A tick keeps idle passes coming while a step waits for a reply.
    if (event == winlayer::ModalEvent::Started) ::SetTimer(modal, kScriptTimer, 50, nullptr);
    // Once the steps are done the dialog is left alone, so a script's last step usually has to
    // close it or cause it to close.
    if (script->Finished()) return;
    if (std::chrono::steady_clock::now() > script->deadline_) {
      ADD_FAILURE() << "the modal script stopped at step " << script->next_;
      script->timedOut_ = true;
      // Marks the script as finished, so the failure is recorded once and no further step runs
      // while the posted Cancel closes the dialog.
      script->next_ = script->steps_.size();
      ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // One step per idle pass: what a step posted is handled before the next step looks.
    if (script->steps_[script->next_](modal)) {
      // Reached only when the step returned true; a step returning false is tried again on the
      // next pass. The empty message posted next wakes the loop, so the following step need not
      // wait for the timer.
      ++script->next_;
      ::PostMessageA(modal, WM_NULL, 0, 0);
    }
  });
}

ModalScript::~ModalScript() {
  winlayer::SetModalHook(nullptr);
  g_script = nullptr;
}

// A negative toX means a plain click, released where it was pressed. With a target, as in 5,5 to
// 40,20, the move and the release both go to 40,20.
void ClickAt(HWND window, int x, int y, int toX, int toY) {
  ::SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  if (toX >= 0) ::SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, toY));
  ::SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(toX >= 0 ? toX : x, toX >= 0 ? toY : y));
}

HWND GridWindowOf(CWnd& host) { return winlayer::HostedControlWindow(host.m_hWnd); }

long GridCall(CWnd& grid, DISPID id) {
  static const BYTE kNone[] = VTS_NONE;
  long value = -1;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kNone);
  return value;
}

// Reads a property, unlike GridCall, which invokes a method; the null stands for an empty
// parameter list.
std::string GridText(CWnd& grid, DISPID id) {
  CString text;
  grid.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
  return static_cast<LPCTSTR>(text);
}

std::vector<COLORREF> ShownPixels(HWND window, const RECT& area) {
  int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height stores the top row first, so pixel x,y of the area is at index y*width+x. At
  // 32 bits a pixel the rows need no padding.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC shown = ::GetDC(window);
  HDC copy = ::CreateCompatibleDC(shown);
  HBITMAP bitmap = ::CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The previous bitmap is put back before the cleanup, since a bitmap still selected into a
  // device context cannot be deleted.
  HGDIOBJ old = ::SelectObject(copy, bitmap);
  ::BitBlt(copy, 0, 0, width, height, shown, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
  const auto* row = static_cast<const uint32_t*>(bits);
  // The bitmap keeps red in the high byte and COLORREF keeps it in the low one: 0x00FF8000 becomes
  // RGB(255, 128, 0), which is 0x000080FF.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = RGB((row[i] >> 16) & 0xFF, (row[i] >> 8) & 0xFF, row[i] & 0xFF);
  ::SelectObject(copy, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(copy);
  ::ReleaseDC(window, shown);
  return pixels;
}

void Snapshot(HWND window, const std::string& name) {
  std::filesystem::create_directories(SALE_SCREENSHOT_DIR);
  EXPECT_TRUE(winlayer::WindowToPng(window, std::string(SALE_SCREENSHOT_DIR) + "/" + name));
}
