// The single-document frame: the template creates document, frame and form view, the frame's
// creation hooks run, run-time class tests find the view, and closing ends the program.
#include "WindowTestSupport.h"

namespace {

// Runs one small application from start-up to exit. InitInstance registers a document template,
// and the shell command makes it create a document, a frame and a form view. The probe classes
// count their live objects and log their hooks in shared globals, which the test compares with the
// expected order and totals. Closing then goes through the frame's question, the destruction of
// the windows and the quit message.
constexpr int kFormTemplate = 9530;
constexpr UINT kFrameResource = 9531;

// Control 1005 is the one the view's DoDataExchange binds, and the template id is the one its
// constructor passes to CFormView, so these must change together.
const winlayer::DialogTemplate kForm{kFormTemplate, 0, 0, 300, 200, WS_CHILD, 0, "", "", 0,
                                     {{"Edit", 1005, "", 10, 10, 80, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE}}};
winlayer::ResourceRegistration g_form(kForm);
// The first line of this string becomes the frame's title; the second names new documents.
winlayer::ResourceRegistration g_frameStrings{{kFrameResource, "主窗口\nMain"}};

// Raised in constructors and lowered in destructors: the sum is 3 while the program is open and
// must return to 0.
int g_docs = 0, g_frames = 0, g_views = 0;
std::vector<std::string> g_events;

class CProbeDoc : public CDocument {
  DECLARE_DYNCREATE(CProbeDoc)

 public:
  CProbeDoc() { ++g_docs; }
  ~CProbeDoc() override { --g_docs; }
};
IMPLEMENT_DYNCREATE(CProbeDoc, CDocument)

class CProbeFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CProbeFrame)

 public:
  CProbeFrame() { ++g_frames; }
  ~CProbeFrame() override { --g_frames; }

 protected:
  // The base class runs first because it fills in defaults that the lines below then change.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // Without WS_VISIBLE the frame stays hidden until InitInstance shows it, and without
    // FWS_ADDTOTITLE the document's name is kept out of the title.
    cs.style = (cs.style & ~(WS_VISIBLE | FWS_ADDTOTITLE)) | WS_MAXIMIZE;
    g_events.push_back("frame PreCreateWindow");
    return TRUE;
  }
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct) {
    SetMenu(nullptr);
    // A result of -1 makes window creation fail, so it is passed on before the event is logged.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    g_events.push_back("frame OnCreate");
    return 0;
  }
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
    // The system uses the low four bits of the command itself, so they are masked off: 0xF063
    // still counts as SC_CLOSE, 0xF060.
    if ((nID & 0xFFF0) != SC_CLOSE) return CFrameWnd::OnSysCommand(nID, lParam);
    // The base class does the closing, so any answer but OK leaves the frame open simply by not
    // calling it.
    if (MessageBox("退出?", "提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) CFrameWnd::OnSysCommand(nID, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CProbeFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CProbeFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

class CProbeView : public CFormView {
  DECLARE_DYNCREATE(CProbeView)

 public:
  CProbeView() : CFormView(kFormTemplate) { ++g_views; }
  ~CProbeView() override { --g_views; }
  CEdit m_tree;

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1005, m_tree); }
  void OnInitialUpdate() override {
    CFormView::OnInitialUpdate();
    g_events.push_back("view OnInitialUpdate");
  }
  afx_msg void OnDestroy() {
    // Logged ahead of the base class's handling, while the view is still being torn down.
    g_events.push_back("view OnDestroy");
    CFormView::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CProbeView, CFormView)
BEGIN_MESSAGE_MAP(CProbeView, CFormView)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

class CProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    SetRegistryKey("Varnholt");
    LoadStdProfileSettings(4);
    // The application takes ownership of the template. The runtime classes let it create the three
    // objects by their default constructors, which is why each probe class is declared DYNCREATE.
    AddDocTemplate(new CSingleDocTemplate(kFrameResource, RUNTIME_CLASS(CProbeDoc), RUNTIME_CLASS(CProbeFrame),
                                          RUNTIME_CLASS(CProbeView)));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // With no file on the command line the default command is a new document, and this creates the
    // frame that m_pMainWnd refers to below.
    if (!ProcessShellCommand(cmdInfo)) return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    return TRUE;
  }
};

class DocViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The log is global, so entries of an earlier test would otherwise upset the exact comparison.
    g_events.clear();
  }
};

TEST_F(DocViewTest, ShellCommandOpensTheFrameWithItsFormView) {
  {
    // The inner block destroys the application before the final counts and the AfxGetApp check are
    // read.
    CProbeApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_pszRegistryKey, std::string("Varnholt"));
    CWnd* main = AfxGetMainWnd();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    EXPECT_TRUE(main->IsKindOf(RUNTIME_CLASS(CProbeFrame)));
    EXPECT_TRUE(main->IsWindowVisible());
    EXPECT_TRUE(main->IsZoomed());
    EXPECT_EQ(WindowText(main->m_hWnd), "主窗口");  // no document name in the title

    // The main view is found by run-time class tests, as the shell finds its modules.
    auto* frame = static_cast<CFrameWnd*>(main);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CProbeView)));
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CFormView)));
    // A form view looks like a dialog but does not derive from CDialog, so the checked cast must
    // give null.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CDialog, static_cast<CWnd*>(view)), nullptr);
    EXPECT_NE(DYNAMIC_DOWNCAST(CProbeView, static_cast<CWnd*>(view)), nullptr);
    EXPECT_TRUE(view->GetDocument()->IsKindOf(RUNTIME_CLASS(CProbeDoc)));
    EXPECT_EQ(view->GetParentFrame(), frame);
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_NE(static_cast<CProbeView*>(view)->m_tree.m_hWnd, nullptr);  // bound by the initial update
    CRect client, pane;
    frame->GetClientRect(&client);
    view->GetClientRect(&pane);
    EXPECT_EQ(pane.Size(), client.Size());
    EXPECT_EQ(g_events, (std::vector<std::string>{"frame PreCreateWindow", "frame OnCreate", "view OnInitialUpdate"}));
    EXPECT_EQ(g_docs + g_frames + g_views, 3);

    // The exit question: Cancel keeps the frame, OK closes it and ends the program's loop.
    int answer = IDCANCEL;
    // The hook captures answer by reference, so changing the variable changes the next reply
    // without installing a new hook.
    winlayer::SetMessageBoxHook([&](const winlayer::MessageBoxCall&) { return answer; });
    // Kept separately because closing deletes the frame object, after which the pointer must not
    // be used.
    HWND frameWindow = frame->m_hWnd;
    ::SendMessageA(frameWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(::IsWindow(frameWindow));
    answer = IDOK;
    ::SendMessageA(frameWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(::IsWindow(frameWindow));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    MSG msg;
    // Taking the quit message off the queue proves it was posted and keeps it from ending a later
    // message loop.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(g_events.back(), "view OnDestroy");
  }
  EXPECT_EQ(g_docs + g_frames + g_views, 0);
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
