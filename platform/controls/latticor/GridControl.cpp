/*
 * Runs the grid as an ActiveX control that a host activates in a child window and drives by
 * dispatch ids, while the mouse selects cells and raises events to connected sinks. Dispatch
 * calls, mouse handlers and the cell, item and selection objects work on one shared GridState,
 * whose changed callback asks for a repaint. The window and the scroll offsets belong to the
 * control, and painting and hit testing both compute the layout from them afresh. Printing needs
 * no window: it draws the document's items through a second, temporary model.
 */
#include "GridControl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>
#include <sys/stat.h>

#include <unistd.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include "DispatchArgs.h"
#include "GridColours.h"
#include "LatticorIds.h"
#include "PathMap.h"
#include "winlayer/Printing.h"

namespace latticor {

// The connection point of the control's events: any number of sinks, each an IDispatch.
class EventPoint final : public IConnectionPoint {
 public:
  // The container is held without a reference. A counted one would form a cycle, since the control
  // owns this point.
  explicit EventPoint(IConnectionPointContainer* container) : container_(container) {}
  ~EventPoint() { DisconnectAll(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
      *object = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The point lives inside the control and counts its references there.
  ULONG STDMETHODCALLTYPE AddRef() override { return container_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return container_->Release(); }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = DIID_LatticorEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = container_;
    container_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    IDispatch* dispatch = nullptr;
    // The events' own interface is tried first, then plain IDispatch, which is all that some
    // script hosts' sinks answer to. The reference gained here is kept in sinks_ until Unadvise or
    // DisconnectAll gives it back.
    if (FAILED(sink->QueryInterface(DIID_LatticorEvents, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = next_++;
    sinks_[*cookie] = dispatch;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    auto found = sinks_.find(cookie);
    if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = found->second;
    // The entry goes before the sink is released, because a last Release can run the sink's own
    // code, which may call back into this map.
    sinks_.erase(found);
    sink->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** enumerator) override {
    if (enumerator) *enumerator = nullptr;
    return E_NOTIMPL;
  }

  // Gives a copy of the list, so a handler may connect or disconnect sinks while an event is going
  // out. Each sink carries an extra reference that the caller must release.
  std::vector<IDispatch*> Sinks() {
    std::vector<IDispatch*> sinks;
    for (auto& s : sinks_) {
      s.second->AddRef();
      sinks.push_back(s.second);
    }
    return sinks;
  }
  void DisconnectAll() {
    std::map<DWORD, IDispatch*> sinks;
    // The map is emptied before the first Release, so a sink that calls back from its destruction
    // finds no connections left.
    sinks.swap(sinks_);
    for (auto& s : sinks) s.second->Release();
  }

 private:
  IConnectionPointContainer* container_;
  std::map<DWORD, IDispatch*> sinks_;
  // Starting at 1 leaves 0 free for a host to mean "not connected".
  DWORD next_ = 1;
};

namespace {

constexpr char kWindowClass[] = "LatticorGridWindow";
// Pixels moved for one wheel message, whatever the size of its delta.
constexpr long kScrollStep = 40;

bool RegisterWindowClass() {
  // Registration is tried once per process, and the outcome is remembered even when it fails.
  static const bool registered = [] {
    WNDCLASSA wc = {};
    // With this style the second press of a double click arrives as WM_LBUTTONDBLCLK, which
    // OnMessage handles like a plain press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &GridControl::WindowProcedure;
    wc.lpszClassName = kWindowClass;
    wc.hbrBackground = nullptr;  // the control paints every pixel itself
    return RegisterClassA(&wc) != 0;
  }();
  return registered;
}

bool MakeFolders(const std::string& path) {
  // Starts at 1 so that a leading slash is not taken for an empty folder name: "/a/b" makes "/a",
  // then "/a/b". A part that exists already is no failure.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      std::string part = path.substr(0, at);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// The print target that names no printer.
constexpr char kDefaultPrinter[] = "default";

// A printer name turned into a safe folder name: letters, digits, '-', '_' and '.' only.
std::string FolderName(const std::string& printer) {
  std::string name;
  for (char c : printer) {
    bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    // A dot is kept only after the first character, so the result can't be "." or "..": "../x"
    // becomes "_._x".
    name += plain || (c == '.' && !name.empty()) ? c : '_';
  }
  return name.empty() ? std::string(kDefaultPrinter) : name.substr(0, 64);
}

// The page as a PDF file of its own (the picture at 96 pixels per inch) for the print service.
bool WritePagePdf(cairo_surface_t* page, long width, long height, const std::string& file) {
  // PDF sizes are in points, 72 to the inch, so a picture 220 pixels wide gives a page of 165
  // points. The same factor scales the drawing below.
  cairo_surface_t* pdf = cairo_pdf_surface_create(file.c_str(), width * 72.0 / 96.0, height * 72.0 / 96.0);
  cairo_t* cr = cairo_create(pdf);
  cairo_scale(cr, 72.0 / 96.0, 72.0 / 96.0);
  cairo_set_source_surface(cr, page, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the file, so the status has to be read after this and before the
  // surface is destroyed.
  cairo_surface_finish(pdf);
  bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok;
}

}  // namespace

GridControl::GridControl() : state_(std::make_shared<GridState>()), events_(new EventPoint(this)) {
  ++LiveObjects();
  // The callback holds a bare pointer to the control, which is why the destructor has to clear it.
  state_->changed = [this] { Invalidate(); };
}

GridControl::~GridControl() {
  // The window goes first, so no message can reach a control whose members are being torn down.
  DestroyControlWindow();
  // The shared state can outlive the control when other objects still hold it. A change made
  // through them would otherwise call into a destroyed control.
  state_->changed = nullptr;
  delete events_;
  if (site_) site_->Release();
  --LiveObjects();
}

HRESULT STDMETHODCALLTYPE GridControl::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown is answered with the same pointer each time, since COM clients compare it to tell
  // whether two interfaces belong to one object. The other branches need casts of their own
  // because each base class has its own place in the object.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_Latticor) {
    *object = static_cast<IDispatch*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else if (riid == IID_IOleObject) {
    *object = static_cast<IOleObject*>(this);
  } else if (riid == IID_IOleInPlaceObject || riid == IID_IOleWindow) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) {
    *object = static_cast<IProvideClassInfo2*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE GridControl::AddRef() { return ++refs_; }

ULONG STDMETHODCALLTYPE GridControl::Release() {
  // The count is copied out first, as refs_ can't be read once the object is deleted.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE GridControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// No name is resolved, so callers have to know the numeric ids that InvokeGrid switches on.
HRESULT STDMETHODCALLTYPE GridControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE GridControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                              VARIANT* result, EXCEPINFO*, UINT*) {
  // Nothing may leave a dispatch call but an HRESULT, whatever the arguments.
  try {
    // Keeps the control alive if the call leads to the host's last reference being dropped. The
    // matching Release stands on both the normal and the exception path.
    AddRef();
    HRESULT hr = InvokeGrid(id, flags, params, result);
    Release();
    return hr;
  } catch (...) {
    Release();
    return DISP_E_EXCEPTION;
  }
}

HRESULT GridControl::InvokeGrid(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  GridModel& model = state_->model;
  DispatchArgs args(params);
  long a = 0, b = 0;
  std::string text;

  // Properties of the grid.
  long* property = nullptr;
  // These ids map straight to a long in the model, so one piece of code below serves the put and
  // the get of each.
  switch (id) {
    case 2: property = &model.backColour; break;
    case 7: property = &model.headers; break;
    case 8: property = &model.verticalScroll; break;
    case 9: property = &model.horizontalScroll; break;
    default: break;
  }
  // A call not flagged as a put is answered as a get.
  if (property) {
    if (WantsPut(flags)) {
      if (!args.PutLong(&a)) return DISP_E_TYPEMISMATCH;
      *property = a;
      // Switching a scroll direction off has to bring its offset back to 0, which ClampScroll
      // does.
      if (id == 8 || id == 9) ClampScroll();
      Invalidate();
      return S_OK;
    }
    ResultLong(result, *property);
    return S_OK;
  }

  switch (id) {
    case 1:  // load a document
      if (!args.Text(0, &text)) return DISP_E_BADPARAMCOUNT;
      // Whether the document was accepted travels in the result, while the call itself succeeds
      // either way.
      ResultBool(result, model.LoadDocument(text));
      Invalidate();
      return S_OK;
    case 44:  // refresh
      Invalidate();
      return S_OK;
    case 51:
      ResultLong(result, model.Rows());
      return S_OK;
    case 52:
      ResultLong(result, model.Columns());
      return S_OK;
    case 53:  // the cell at a 1-based position
      if (!args.Long(0, &a) || !args.Long(1, &b)) return DISP_E_BADPARAMCOUNT;
      ResultDispatch(result, NewCellObject(state_, a, b));
      return S_OK;
    case 57:  // the colour value of a colour name
      if (!args.Text(0, &text)) return DISP_E_BADPARAMCOUNT;
      ResultLong(result, ColourFromText(text));
      return S_OK;
    case 64:
    case 65:
      if (!args.Long(0, &a) || !args.Long(1, &b)) return DISP_E_BADPARAMCOUNT;
      // The first argument is the row or column, the second its new size.
      ResultBool(result, id == 64 ? model.SetRowHeight(a, b) : model.SetColumnWidth(a, b));
      Invalidate();
      return S_OK;
    case 67:  // (-1, -1) clears the selection; a cell of the grid becomes the only one selected
      if (!args.Long(0, &a) || !args.Long(1, &b)) return DISP_E_BADPARAMCOUNT;
      // Clearing comes before the lookup, so a position outside the grid leaves nothing selected,
      // just as (-1, -1) does.
      model.ClearSelection();
      if (model.CellAt(a, b)) model.SelectRange(a, b, a, b);
      ResultBool(result, true);
      Invalidate();
      return S_OK;
    case 72:
      ResultDispatch(result, NewSelectionObject(state_));
      return S_OK;
    case 73:  // a blank sheet of rows × columns
      if (!args.Long(0, &a) || !args.Long(1, &b)) return DISP_E_BADPARAMCOUNT;
      ResultBool(result, model.Reset(a, b));
      model.documentMode = a;
      // The old offsets could lie beyond the end of the new sheet.
      scrollX_ = scrollY_ = 0;
      Invalidate();
      return S_OK;
    case 83:  // options of the calling window
      if (!args.Text(0, &text)) return DISP_E_BADPARAMCOUNT;
      model.options = text;
      ResultBool(result, true);
      return S_OK;
    case 84:
    case 85:
      if (!args.Long(0, &a)) return DISP_E_BADPARAMCOUNT;
      ResultLong(result, id == 84 ? model.RowHeight(a) : model.ColumnWidth(a));
      return S_OK;
    case 94:  // print the loaded template
      if (!args.Text(0, &text)) return DISP_E_BADPARAMCOUNT;
      ResultBool(result, Print(text));
      return S_OK;
    case 119:
    case 120: {
      long row = 0, column = 0;
      // 119 begins the walk over the selected cells and 120 goes on with it. When there is none,
      // the result is a dispatch value holding null, which a script can test to end its loop.
      bool found = id == 119 ? model.FirstSelected(&row, &column) : model.NextSelected(&row, &column);
      ResultDispatch(result, found ? NewCellObject(state_, row, column) : nullptr);
      return S_OK;
    }
    case 131:
      ResultLong(result, static_cast<long>(model.Items().size()));
      return S_OK;
    case 132:
      if (!args.Long(0, &a)) return DISP_E_BADPARAMCOUNT;
      ResultDispatch(result, NewItemObject(state_, a));
      return S_OK;
    case 137:  // a new grid with a cell format text
      if (!args.Long(0, &a) || !args.Long(1, &b) || !args.Text(2, &text)) return DISP_E_BADPARAMCOUNT;
      ResultBool(result, model.Create(a, b, text));
      scrollX_ = scrollY_ = 0;
      Invalidate();
      return S_OK;
    case kLatticorLastDocumentError:
      ResultText(result, model.LastError());
      return S_OK;
    case kLatticorBannerText:
      // A banner that is not shown reads as the empty text, even if the model still holds one.
      ResultText(result, model.GetBanner().shown ? model.GetBanner().text : std::string());
      return S_OK;
    case kLatticorBannerX:
      ResultLong(result, model.GetBanner().x);
      return S_OK;
    case kLatticorPrintedPages:
      ResultLong(result, static_cast<long>(printedPages_.size()));
      return S_OK;
    case kLatticorPrintedPageText:
      if (!args.Long(0, &a)) return DISP_E_BADPARAMCOUNT;
      // Pages count from 0, so after two prints 0 and 1 are valid. Any other index gives the empty
      // text and no error.
      ResultText(result, a >= 0 && static_cast<size_t>(a) < printedPages_.size() ? printedPages_[a] : std::string());
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT STDMETHODCALLTYPE GridControl::EnumConnectionPoints(IEnumConnectionPoints** enumerator) {
  if (enumerator) *enumerator = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE GridControl::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // Plain IDispatch is accepted too, for hosts that look for events without knowing this control's
  // own interface.
  if (riid != DIID_LatticorEvents && riid != IID_IDispatch) return CONNECT_E_NOCONNECTION;
  *point = events_;
  events_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::SetClientSite(IOleClientSite* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // can't destroy it in between. Null detaches the control.
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = site_;
  if (site_) site_->AddRef();
  return S_OK;
}

// Ends the window and the event connections but keeps the client site, which goes with
// SetClientSite or the destructor.
HRESULT STDMETHODCALLTYPE GridControl::Close(DWORD) {
  DestroyControlWindow();
  events_->DisconnectAll();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT rect) {
  if (verb == OLEIVERB_HIDE) {
    if (window_) ShowWindow(window_, SW_HIDE);
    return S_OK;
  }
  if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE &&
      verb != OLEIVERB_PRIMARY) {
    return OLEOBJ_S_INVALIDVERB;
  }
  // Activating again only shows the existing window. The rectangle is not applied then;
  // SetObjectRects does the moving.
  if (window_) {
    ShowWindow(window_, SW_SHOW);
    return S_OK;
  }
  if (!parent || !RegisterWindowClass()) return E_INVALIDARG;
  // Without a rectangle the window starts with no size, until SetObjectRects gives it one.
  RECT place = rect ? *rect : RECT{0, 0, 0, 0};
  // The last argument carries this control to WindowProcedure, which stores it on WM_NCCREATE.
  // Messages sent during creation are therefore handled before this call returns.
  HWND window = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, this);
  if (!window) return E_FAIL;
  window_ = window;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Latticor;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return window_ ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE GridControl::InPlaceDeactivate() {
  DestroyControlWindow();
  return S_OK;
}

// Only the position is used; the clipping rectangle is ignored.
HRESULT STDMETHODCALLTYPE GridControl::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  if (!window_) return OLE_E_NOTRUNNING;
  MoveWindow(window_, position->left, position->top, position->right - position->left,
             position->bottom - position->top, TRUE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE GridControl::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE GridControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The default event interface is the one kind answered, and hosts use it to find out which
  // events to connect to.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = DIID_LatticorEvents;
  return S_OK;
}

void GridControl::DestroyControlWindow() {
  if (!window_) return;
  HWND window = window_;
  // Both links between window and control are cut before DestroyWindow, so the messages it sends
  // get default handling instead of reaching the control. A nested or second call returns at the
  // check above.
  window_ = nullptr;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void GridControl::Invalidate() {
  // A script that changes a thousand cells asks the system for one repaint only: the flag stays
  // set until OnPaint clears it.
  if (!window_ || invalidPending_) return;
  invalidPending_ = true;
  InvalidateRect(window_, nullptr, FALSE);
}

// Keeps the offsets between 0 and the part of the content that doesn't fit. With an origin of 40,
// a total width of 1000 and a client width of 600, scrollX_ may reach 440. When all fits the limit
// is 0, which also keeps the range valid for std::clamp. Without a window the client size counts
// as 0.
void GridControl::ClampScroll() {
  RECT client = {};
  if (window_) GetClientRect(window_, &client);
  GridLayout layout = LayoutOf(state_->model, 0, 0);
  long maxX = std::max(0L, layout.originX + state_->model.TotalWidth() - (client.right - client.left));
  long maxY = std::max(0L, layout.originY + state_->model.TotalHeight() - (client.bottom - client.top));
  scrollX_ = state_->model.horizontalScroll ? std::clamp(scrollX_, 0L, maxX) : 0;
  scrollY_ = state_->model.verticalScroll ? std::clamp(scrollY_, 0L, maxY) : 0;
}

bool GridControl::CellAtPoint(long x, long y, long* row, long* column) const {
  GridLayout layout = LayoutOf(state_->model, scrollX_, scrollY_);
  // Scrolled cells can lie underneath the banner and the headers, so points there are refused
  // before the model is asked.
  if (x < layout.headerWidth || y < layout.bannerHeight + layout.headerHeight) return false;
  return state_->model.CellFromPoint(x - layout.originX, y - layout.originY, row, column);
}

void GridControl::FireEvent(DISPID id, IDispatch* argument) {
  AddRef();  // a handler may release the control
  // The argument is only lent to the sinks: it is never cleared here, and the caller still owns
  // its reference.
  VARIANT arg;
  VariantInit(&arg);
  DISPPARAMS params = {nullptr, nullptr, 0, 0};
  if (argument) {
    arg.vt = VT_DISPATCH;
    arg.pdispVal = argument;
    params.rgvarg = &arg;
    params.cArgs = 1;
  }
  // Goes through a copy of the sinks, each released after its call. Their return values are
  // ignored, so one that fails doesn't keep the event from the next.
  for (IDispatch* sink : events_->Sinks()) {
    sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
  Release();
}

void GridControl::OnButtonDown(long x, long y, WPARAM keys) {
  if (!window_) return;
  SetFocus(window_);
  GridLayout layout = LayoutOf(state_->model, scrollX_, scrollY_);
  // Items take precedence over the cells beneath them. Pressing one only remembers it, and the
  // click is decided in OnButtonUp; a negative index means no item was hit.
  pressedItem_ = state_->model.ItemFromPoint(x - layout.originX, y - layout.originY);
  if (pressedItem_ >= 0) return;
  long row = 0, column = 0;
  if (!CellAtPoint(x, y, &row, &column)) return;
  // With the mouse captured, moves and the release still arrive when the pointer leaves the
  // window, so a drag can't stay unfinished there.
  SetCapture(window_);
  selecting_ = true;
  // The anchor stays fixed for the whole drag, and OnMouseMove spans the selection from it to the
  // cell under the pointer.
  anchorRow_ = row;
  anchorColumn_ = column;
  if (keys & MK_CONTROL) {
    state_->model.ToggleCell(row, column);
  } else {
    state_->model.ClearSelection();
    state_->model.SelectRange(row, column, row, column);
  }
  Invalidate();
}

void GridControl::OnMouseMove(long x, long y) {
  if (!selecting_) return;
  long row = 0, column = 0;
  if (!CellAtPoint(x, y, &row, &column)) return;
  // The range is built anew on each move, so dragging back towards the anchor shrinks it.
  state_->model.ClearSelection();
  state_->model.SelectRange(anchorRow_, anchorColumn_, row, column);
  Invalidate();
}

void GridControl::OnButtonUp(long x, long y) {
  if (selecting_) {
    // The state is reset before the event goes out, because a handler may run messages or call
    // back into the control.
    selecting_ = false;
    if (GetCapture() == window_) ReleaseCapture();
    // Fires once per press on a cell, at the release, and not for the steps of a drag.
    FireEvent(kLatticorEventSelChange, nullptr);
    return;
  }
  if (pressedItem_ < 0) return;
  long pressed = pressedItem_;
  // Forgotten before anything else happens, so a release counts for one press at most.
  pressedItem_ = -1;
  GridLayout layout = LayoutOf(state_->model, scrollX_, scrollY_);
  // Releasing over another place cancels the click, as with an ordinary button.
  if (state_->model.ItemFromPoint(x - layout.originX, y - layout.originY) != pressed) return;
  IDispatch* item = NewItemObject(state_, pressed);
  if (!item) return;
  FireEvent(kLatticorEventItemClick, item);
  // Gives back the reference from NewItemObject. Only this local is touched after the event, since
  // a handler may have let go of the control's last reference.
  item->Release();
}

void GridControl::OnWheel(int delta, WPARAM keys) {
  // A positive delta means the wheel was turned away from the user, which moves the view up, or
  // left with Shift held.
  long step = delta > 0 ? -kScrollStep : kScrollStep;
  if (keys & MK_SHIFT) scrollX_ += step;
  else scrollY_ += step;
  ClampScroll();
  Invalidate();
}

void GridControl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  // Cleared before drawing, so a change reported while the grid is being painted can ask for
  // another repaint.
  invalidPending_ = false;
  if (!dc) return;
  RECT client = {};
  GetClientRect(window_, &client);
  PaintGrid(dc, state_->model, client, LayoutOf(state_->model, scrollX_, scrollY_), images_);
  EndPaint(window_, &ps);
}

LRESULT GridControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased. Painting covers it anyway, and a separate erase would
      // flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // These macros keep the sign, which matters during a capture, when the pointer can be left
      // of or above the window.
      OnButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      // The delta is a signed 16-bit value in the high word: 0xFF88 has to become -120, not 65416.
      OnWheel(static_cast<short>(HIWORD(wParam)), LOWORD(wParam));
      return 0;
    case WM_SIZE:
      // A larger window needs less scrolling, so the old offsets may now be past the limit.
      ClampScroll();
      Invalidate();
      return 0;
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

LRESULT CALLBACK GridControl::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This message brings the pointer given to CreateWindowExA. Messages before it find no control
  // and get default handling. window_ is set here already, because OnMessage passes it to
  // DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* control = static_cast<GridControl*>(create->lpCreateParams);
    control->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  }
  auto* control = reinterpret_cast<GridControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    // The host destroyed the window (with its parent, say): the control lives on without one.
    if (control) control->window_ = nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (!control || control->window_ != window) return DefWindowProcA(window, message, wParam, lParam);
  try {
    return control->OnMessage(message, wParam, lParam);
  } catch (...) {
    // An exception must not unwind through the system's message dispatch, so the message counts as
    // handled.
    return 0;
  }
}

// Records the page's text, draws the items into a bitmap, saves it as PNG and, for a named
// printer, sends it on as PDF. True means that each output asked for succeeded.
bool GridControl::Print(const std::string& options) {
  const GridModel& model = state_->model;
  std::string page;
  long width = 200, height = 100;
  for (const Item& item : model.Items()) {
    // A code item's line is its code, after its printed text when it has one.
    std::string line = PrintedText(item);
    if (const std::string* code = FindAttribute(item.attributes, "code"); code && !code->empty())
      line += (line.empty() ? "" : " ") + *code;
    page += line + "\n";
    // The page grows to hold the furthest item, taking an item as at least 100 wide and 30 high.
    // One at x 300 with w 50 reaches 400, and the margin added below makes the page 420 wide.
    width = std::max(width, AttributeNumber(item.attributes, "x", 0) + std::max(AttributeNumber(item.attributes, "w", 0), 100L));
    height = std::max(height, AttributeNumber(item.attributes, "y", 0) + std::max(AttributeNumber(item.attributes, "h", 0), 30L));
  }
  // The cap bounds the pixel buffer: 4000 by 4000 at four bytes each is 64 million bytes.
  width = std::min(width + 20, 4000L);
  height = std::min(height + 20, 4000L);
  // The text is kept even if drawing or saving fails later, and the number of entries names the
  // picture file.
  printedPages_.push_back(page);
  std::string printer = StyleValue(options, "printer");
  // A named printer gets the page through the print service as well; no name, or the default
  // one, keeps it in the printers' folder only.
  bool toPrinter = !printer.empty() && printer != kDefaultPrinter && !winlayer::PrintsToFolderOnly();

  // The page is also written as a picture into the printer's folder, so it can be looked at. It
  // is drawn into a bitmap of the screen's kind and read out once (a DIB section would be
  // brought in step with its pixels at every drawing call).
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for rows from the top down, the order cairo expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row is exactly width * 4 bytes without padding, which matches both the buffer
  // size and the stride given to cairo.
  info.bmiHeader.biBitCount = 32;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  void* bits = pixels.data();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  bool written = false;
  // With no printer to serve this part counts as done, so the result depends on the picture alone.
  bool submitted = !toPrinter;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Only the document's items make the page; the cells stay on the screen.
    GridModel paper;
    // The paper has no headers and a single cell of one pixel with its borders set to 0, so the
    // grid itself leaves no lines on the page.
    paper.headers = 0;
    paper.Create(1, 1, "width:1px;height:1px");
    Cell* corner = paper.CellAt(1, 1);
    for (long& side : corner->border) side = 0;
    paper.Items() = model.Items();
    RECT client = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    ImageCache images;
    // A default layout is passed instead of one from LayoutOf, so the scroll position on the
    // screen doesn't shift the page.
    PaintGrid(memory, paper, client, GridLayout(), images);
    // GDI may hold drawing calls back in a batch, so they are flushed before the pixels are read.
    // GetDIBits also requires that the bitmap is no longer selected into a device context.
    GdiFlush();
    SelectObject(memory, old);
    // GetDIBits returns the number of rows copied; fewer than the full height counts as a failed
    // read.
    bool read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), bits, &info, DIB_RGB_COLORS) == height;
    // The surface uses the memory of pixels without copying it, so it must be destroyed before the
    // vector goes.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24,
                                                                   width, height, width * 4);
    std::string folder = winlayer::DataFolder() + "/printers/" + FolderName(printer);
    if (read && MakeFolders(folder)) {
      char name[32];
      // The page was added above, so the first one gives "/page-0001.png".
      std::snprintf(name, sizeof name, "/page-%04zu.png", printedPages_.size());
      written = cairo_surface_write_to_png(surface, (folder + name).c_str()) == CAIRO_STATUS_SUCCESS;
    }
    // Doesn't depend on the picture file: a folder that can't be written makes the result false,
    // but the printer still gets its page.
    if (read && toPrinter) {
      char temp[] = "/tmp/latticor-page-XXXXXX.pdf";
      // The 4 is the length of ".pdf", which mkstemps leaves in place behind the random letters.
      // Only the name is needed, so the descriptor is closed at once.
      int fd = mkstemps(temp, 4);
      if (fd >= 0) {
        close(fd);
        submitted = WritePagePdf(surface, width, height, temp) && winlayer::SubmitPdfToPrinter(temp, printer);
        // The temporary file is removed whether or not the print service took it.
        unlink(temp);
      }
    }
    cairo_surface_destroy(surface);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written && submitted;
}

HRESULT CreateGridControl(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  GridControl* control = new (std::nothrow) GridControl();
  if (!control) return E_OUTOFMEMORY;
  // The reference added here is the one the caller keeps. The Release after it gives up the
  // creator's own, so a refused interface leaves no control behind.
  HRESULT hr = control->QueryInterface(riid, object);
  control->Release();
  return hr;
}

}  // namespace latticor
