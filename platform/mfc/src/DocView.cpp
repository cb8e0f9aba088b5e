// Frames, documents, views and the single-document template that ties them together.
#include <algorithm>
#include <cstdlib>

#include "MfcState.h"
#include "afxwin.h"
#include "winlayer/Resources.h"

// IMPLEMENT_DYNAMIC supplies type information only, while the IMPLEMENT_DYNCREATE used for
// CFrameWnd also lets CRuntimeClass::CreateObject build one. The document, frame and view classes
// handed to a template must be creatable that way, because the template and the frame make them
// through CreateObject.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

// ---------------------------------------------------------------------------------------------
CDocument::~CDocument() {
  // The views outlive the document here, so their back pointers are cleared; otherwise ~CView
  // would call RemoveView on a destroyed document.
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  m_viewList.clear();
  // The template must forget the document too, or its m_pOnlyDoc would dangle.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Reads nothing from the file itself: it empties the document, records the path and clears the
// modified flag. A derived class does the loading, and returning FALSE makes OpenDocumentFile give
// up.
BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName) {
  DeleteContents();
  SetPathName(lpszPathName);
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // The views' frames go first; the document is deleted after them when it deletes itself.
  BOOL autoDelete = m_bAutoDelete;
  // With the flag off, removing the last view inside the loop does not reach OnCloseDocument a
  // second time through OnChangedViewList.
  m_bAutoDelete = FALSE;
  // Destroying one frame can take several views off the list, so each round starts again at the
  // front instead of holding an iterator.
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame) {
      frame->DestroyWindow();
    } else {
      view->DestroyWindow();
    }
    // A view whose window is already gone leaves the list by hand.
    if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
  }
  // The saved flag decides whether the object ends here. After the delete no member may be
  // touched, so callers must treat the document as gone once this method returns.
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

void CDocument::SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }

// Null and a view already in the list are ignored, so a view is listed at most once. The list and
// the view's m_pDocument are changed together and must stay in step.
void CDocument::AddView(CView* pView) {
  if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// Removing the last view of an auto-delete document closes and deletes the document through
// OnChangedViewList. That call therefore has to stay the last statement, after the view's back
// pointer is cleared.
void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

// A POSITION is a one-based index cast to a pointer, which leaves null free to mean the end of the
// list.
POSITION CDocument::GetFirstViewPosition() const {
  return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// Returns the view at rPosition and moves the position on. With two views, position 1 yields the
// first view and becomes 2, position 2 yields the second and becomes null. A null or out-of-range
// position yields null.
CView* CDocument::GetNextView(POSITION& rPosition) const {
  size_t index = reinterpret_cast<uintptr_t>(rPosition);
  if (index == 0 || index > m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  CView* view = m_viewList[index - 1];
  rPosition = index < m_viewList.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 1)) : nullptr;
  return view;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // The loop runs over a copy, so an OnUpdate that adds or removes views does not invalidate the
  // iteration. A null sender means that no view is skipped.
  for (CView* view : std::vector<CView*>(m_viewList))
    if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
}

// The document's own handlers come first, then the template's. CView::OnCmdMsg calls this after
// the view has declined the command.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---------------------------------------------------------------------------------------------
CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

// The resource string holds several fields separated by newlines, and index picks one of them. A
// missing string is treated as empty text.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
  const std::string* text = winlayer::FindString(m_nIDResource);
  return AfxExtractSubString(rString, text ? text->c_str() : "", static_cast<int>(index));
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  // The runtime class may be something other than a document. The cast then gives null and the
  // object is deleted here, since nobody else owns it; deleting null does nothing.
  auto* doc = dynamic_cast<CDocument*>(object);
  if (!doc) {
    delete object;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  // The context lives on this stack frame and is valid only while LoadFrame runs. It travels as
  // the creation parameter to CFrameWnd::OnCreate, then through CreateView to CView::OnCreate,
  // which attaches the new view to m_pCurrentDoc. Nothing may keep its address.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  // A frame that fails to load deletes itself (PostNcDestroy) once it had a window.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // Closing an auto-delete document deletes it, and ~CDocument clears m_pOnlyDoc through
  // RemoveDocument. The field is therefore tested again below rather than remembered.
  if (m_pOnlyDoc) m_pOnlyDoc->OnCloseDocument();
  // A document that did not delete itself is ours.
  if (m_pOnlyDoc) {
    CDocument* doc = m_pOnlyDoc;
    m_pOnlyDoc = nullptr;
    // Without this the document's destructor would call back into the template that is being
    // destroyed.
    doc->m_pDocTemplate = nullptr;
    delete doc;
  }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  // Only the current document clears the slot; removing another one leaves it alone.
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

// Opens a path, or starts a new document when the path is null. The existing document is reused,
// otherwise one is created with its frame. Data is loaded before the views get their initial
// update, so their first drawing sees the finished document. Returns null on failure.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc) {
    // Reuse the one document and its frame.
    POSITION pos = doc->GetFirstViewPosition();
    // The frame is found through the first view. A document without views leaves frame null and
    // gets a new frame below.
    if (CView* view = doc->GetNextView(pos)) frame = view->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    created = true;
  }
  if (!doc) return nullptr;
  if (!frame) {
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;  // a failed frame must not take the document with it
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      // Only a document made in this call is thrown away. One that existed before stays with the
      // template.
      if (created) {
        RemoveDocument(doc);
        delete doc;
      }
      return nullptr;
    }
  }
  BOOL ok = lpszPathName ? doc->OnOpenDocument(lpszPathName) : doc->OnNewDocument();
  if (!ok) {
    // Destroying the new frame also destroys its view, and the loss of the last view closes an
    // auto-delete document. Deleting doc here as well would free it twice. A reused frame stays
    // open.
    if (created) frame->DestroyWindow();
    return nullptr;
  }
  // A new document has no path to be named after, so its title comes from the docName field of the
  // template string, or is "Untitled" if that field is empty.
  if (!lpszPathName) {
    CString title;
    GetDocString(title, docName);
    doc->SetTitle(title.IsEmpty() ? "Untitled" : title.GetString());
  }
  CWinThread* thread = AfxGetThread();
  // The first frame becomes the thread's main window, which CFrameWnd::OnClose later compares
  // against. A main window set earlier is kept.
  if (created && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

void CSingleDocTemplate::CloseAllDocuments(BOOL) {
  if (m_pOnlyDoc) m_pOnlyDoc->OnCloseDocument();
}

// ---------------------------------------------------------------------------------------------
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SYSCOMMAND()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // A class name chosen by a derived class or by the caller is respected; only a null one is
  // filled in.
  if (!cs.lpszClass) cs.lpszClass = afxstate::FrameOrViewClass();
  if ((cs.style & FWS_ADDTOTITLE) && cs.lpszName == nullptr) cs.lpszName = m_strTitle;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, CCreateContext* pContext) {
  // Stored before CreateEx, because PreCreateWindow may take the window name from m_strTitle, and
  // because OnUpdateFrameTitle later needs the bare frame title.
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // The default rectangle asks the system for position and size.
  bool useDefault = rect.left == CW_USEDEFAULT;
  // For rectDefault, right minus left would be 0 - CW_USEDEFAULT, which is no usable width, so the
  // marker itself is passed on. An ordinary rectangle from 10,20 to 110,70 gives 100 by 50.
  int width = useDefault ? CW_USEDEFAULT : static_cast<int>(rect.right - rect.left);
  int height = useDefault ? CW_USEDEFAULT : static_cast<int>(rect.bottom - rect.top);
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, width, height,
                  HandleOf(pParentWnd), nullptr, pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString title;
  // Field 0 of the resource string is the window title. An ID without a string leaves the title
  // empty and does not make loading fail.
  if (const std::string* text = winlayer::FindString(nIDResource)) AfxExtractSubString(title, text->c_str(), 0);
  return Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
  return OnCreateHelper(lpCreateStruct, context);
}

// Returning -1 from WM_CREATE makes the window creation fail, and with it LoadFrame. The view has
// to exist before RecalcLayout, which looks it up by its pane ID.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!OnCreateClient(lpcs, pContext)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A frame created without a context or view class simply has no view, and that counts as
  // success.
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  if (!view) {
    delete object;
    return nullptr;
  }
  // A view that fails deletes itself in PostNcDestroy when it had a window.
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
  if (auto* asView = dynamic_cast<CView*>(view)) {
    // Only the first view created becomes active by itself; later ones need SetActiveView.
    if (!m_pViewActive) m_pViewActive = asView;
  }
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  // The view fills the client area (no control bars in this layer).
  HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  // Size messages can arrive while the frame has no pane yet, for example during creation.
  if (!pane) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::MoveWindow(pane, 0, 0, client.right, client.bottom, TRUE);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimized window has no useful client area, so the view keeps its last size.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// Only a newly activated view is notified, with the previous one as the last argument. Passing
// null just clears the field, as CView::OnDestroy does.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL) {
  CView* old = m_pViewActive;
  m_pViewActive = pViewNew;
  if (old != pViewNew && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* view = m_pViewActive;
  if (!view) {
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) view = dynamic_cast<CView*>(pane);
  }
  // Each CView answers this message with OnInitialUpdate. It is sent before the frame is shown, so
  // that the views are filled when they first appear.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (view) SetActiveView(view);
  if (bMakeVisible) {
    ActivateFrame(-1);
    OnUpdateFrameTitle(TRUE);
  }
  (void)pDoc;
}

// The value -1 means show the frame the way the application was started, and does nothing if it is
// already visible. Other values go straight to ShowWindow.
void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (IsWindowVisible()) return;
    CWinApp* app = AfxGetApp();
    nCmdShow = app ? app->m_nCmdShow : SW_SHOWNORMAL;
  }
  ShowWindow(nCmdShow);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle) return;
  CDocument* doc = GetActiveDocument();
  // A document titled "Notes" in a frame titled "Editor" gives "Notes - Editor". Building from
  // m_strTitle rather than the current window text keeps repeated calls from piling up prefixes.
  CString title = doc ? doc->GetTitle() + " - " + m_strTitle : m_strTitle;
  SetWindowText(title);
}

// Since a view forwards to its document and that to its template, the full order is view,
// document, template, frame, application. The first one to return TRUE ends the search.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // The active view (and its document) first, then the frame, then the application.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // Closing the main window closes the documents and with them this frame, which may then
    // be deleted already.
    HWND hWnd = m_hWnd;
    app->CloseAllDocuments(FALSE);
    // The saved handle is tested because reading m_hWnd could touch a deleted object. If no
    // document brought this frame down, the window still exists and is destroyed below.
    if (!::IsWindow(hWnd)) return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // A parent receives WM_DESTROY before its children are destroyed, so the pointer is dropped
  // before the view deletes itself.
  m_pViewActive = nullptr;
  CWnd::OnDestroy();
}

void CFrameWnd::OnSysCommand(UINT nID, LPARAM lParam) { CWnd::OnSysCommand(nID, lParam); }

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  // The frame hands the keyboard focus on to its view, so that typing reaches the view when the
  // frame is activated.
  if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd)) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // The view covers the client area; nothing to erase beneath it.
  if (m_pViewActive) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

// The object ends with its window, so frames must be allocated with new and not used after
// DestroyWindow.
void CFrameWnd::PostNcDestroy() { delete this; }

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_MESSAGE(WM_INITIALUPDATE, HandleInitialUpdate)
END_MESSAGE_MAP()

CView::~CView() {
  // A view that goes without its document being closed takes itself off the list. If it was the
  // last one, this can delete an auto-delete document.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = afxstate::FrameOrViewClass();
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The context comes from CreateNewFrame by way of the creation parameter. A view created without
  // one is valid but belongs to no document.
  auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* frame = GetParentFrame();
  // The frame must not keep sending commands or focus to a view that is about to delete itself.
  if (frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  // The paint DC must live for the whole of OnDraw: its constructor calls BeginPaint and its
  // destructor EndPaint.
  CPaintDC dc(this);
  OnDraw(&dc);
}

LRESULT CView::HandleInitialUpdate(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// The first update uses the same path as later ones, with no sender and no hint, so an OnUpdate
// override has to accept null arguments.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// As with frames, the view is deleted with its window and must come from new.
void CView::PostNcDestroy() { delete this; }

// Setting new sizes also returns the scroll position to the origin. The page and line sizes are
// not used.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE&, const SIZE&) {
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_scrollPos = CPoint(0, 0);
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}

CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {
  // A numeric resource ID packed into the pointer is unpacked here. A real string is kept by
  // address only, so it must stay valid until Create reads it.
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext) {
  // The numeric ID is preferred; with none, the name is read as a decimal number, so "120" looks
  // up template 120.
  const winlayer::DialogTemplate* found =
      m_nIDHelp ? winlayer::FindDialogTemplate(static_cast<int>(m_nIDHelp))
                : (m_lpszTemplateName ? winlayer::FindDialogTemplate(std::atoi(m_lpszTemplateName)) : nullptr);
  if (!found || !pParentWnd) return FALSE;
  // No window is created from this structure. It gives PreCreateWindow a chance to change the
  // styles, of which the border, caption, visible and client-edge bits are applied further down.
  CREATESTRUCT cs{};
  cs.style = static_cast<LONG>(dwStyle ? dwStyle : AFX_WS_DEFAULT_VIEW);
  if (!PreCreateWindow(cs)) return FALSE;
  // The form is a child dialog of the frame, whatever its template says.
  winlayer::DialogTemplate form = *found;
  // Working on a copy leaves the shared template unchanged. WS_VISIBLE is removed as well, so the
  // form stays hidden until it has been styled and placed.
  form.style = (form.style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD;
  form.x = form.y = 0;
  m_pCreateContext = pContext;
  // The earlier value is put back after the call, so that a window being created around this one
  // still finds its own object.
  CWnd* previous = afxstate::SetWindowInit(this);
  HWND hWnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), &form, pParentWnd->m_hWnd, &AfxDlgProc, 0);
  afxstate::SetWindowInit(previous);
  m_pCreateContext = nullptr;
  // A handle alone is not enough: creation must also have bound the window to this object.
  if (!hWnd || m_hWnd != hWnd) return FALSE;
  ModifyStyle(WS_BORDER | WS_CAPTION, static_cast<DWORD>(cs.style) & (WS_BORDER | WS_CAPTION));
  ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & WS_EX_CLIENTEDGE);
  SetDlgCtrlID(static_cast<int>(nID));
  // The size must be read before SetWindowPos, while the window still has its template size.
  // CreateView passes an empty rectangle, so reading it afterwards would give a scroll area of 0
  // by 0.
  RECT templateRect;
  GetWindowRect(&templateRect);
  SetScrollSizes(MM_TEXT, CSize(templateRect.right - templateRect.left, templateRect.bottom - templateRect.top));
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (cs.style & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The dialog's own creation parameters are the dialog manager's; the view's context is kept
  // here while the form is being created.
  CREATESTRUCT cs = lpCreateStruct ? *lpCreateStruct : CREATESTRUCT{};
  cs.lpCreateParams = m_pCreateContext;
  return CView::OnCreate(&cs);
}

void CFormView::OnInitialUpdate() {
  // The controls are filled from the member variables before the base class triggers OnUpdate.
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  // The view's own handling comes first; only a message it declines is offered to
  // PreTranslateInput.
  if (CView::PreTranslateMessage(pMsg)) return TRUE;
  return PreTranslateInput(pMsg);
}
