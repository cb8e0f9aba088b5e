// The control class, its factory and registration, the event relays and the panel properties.
#include "PrentoloImpl.h"

#include "BstrText.h"
#include "UnitMain.h"
#include "winlayer/DispatchTable.h"
#include "winlayer/OleFontObject.h"

namespace {

// Presents a VCL panel to COM containers as an apartment-threaded ActiveX control. One static
// factory creates the control and its panel, and InitializeControl then hooks the panel's events
// and makes sure the shared host form exists. Events run from the panel through a relay to the
// container's IDispatch sink, and by-reference arguments bring the container's answers back.
// Property calls run the other way, through vcl::SafeCall to the panel member of the same name.
// InitializeControl has to come first, because the property methods dereference PanelControl
// without a test.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }


// The panel gets no owner. InitializeControl relies on this function returning a TPanel when it
// downcasts Control().
vcl::TWinControl* CreatePanel() { return new vcl::TPanel(nullptr); }

// The class factory exists from library load to unload.
vcl::TActiveXControlFactory& Factory() {
  // The initializer runs once, on the first call, and the language makes that thread-safe. The
  // object comes from new and is held by a plain pointer, so no static destructor here ends it.
  static vcl::TActiveXControlFactory* factory = [] {
    // Set before the constructor below runs on the same server object, so the type library is
    // already in place for it.
    vcl::ComServer().SetTypeLibrary(&PrentoloControlTypeLibrary);
    // SIMPLEFRAME tells the container that the control can group other controls; ACTSLIKELABEL
    // says it serves as a label for the control after it.
    return new vcl::TActiveXControlFactory(vcl::ComServer(), &vcl::TActiveXControlBase::Make<TPrentolo>, &CreatePanel,
                                           CLSID_Prentolo, 1, "", OLEMISC_SIMPLEFRAME | OLEMISC_ACTSLIKELABEL,
                                           vcl::tmApartment);
  }();
  return *factory;
}

// The comma expression calls Factory() for its side effect during static initialization, so the
// factory exists without anyone asking for it first.
const bool registered = (Factory(), true);

winlayer::OleFontState FontState(const vcl::TFont::Data& font) {
  winlayer::OleFontState state;
  state.name = winlayer::Utf8ToUtf16(font.Name);
  // OLE currency values count ten-thousandths, so size 12 becomes 120000. Widening before the
  // multiplication keeps the product out of int range trouble.
  state.size = static_cast<LONGLONG>(font.Size) * 10000;
  state.bold = font.Style & vcl::fsBold;
  state.italic = font.Style & vcl::fsItalic;
  state.underline = font.Style & vcl::fsUnderline;
  state.strikethrough = font.Style & vcl::fsStrikeOut;
  // The style mask knows only bold or not bold, so the weight is one of the two standard values,
  // 700 or 400.
  state.weight = state.bold ? 700 : 400;
  state.charset = static_cast<SHORT>(font.Charset);
  return state;
}

// The reverse of FontState, except that the weight is not read: the bold flag alone decides.
void AssignFont(vcl::TFont::Data& font, const winlayer::OleFontState& state) {
  font.Name = winlayer::Utf16ToUtf8(state.name);
  // Adding half a unit rounds to the nearest whole size: 82500 (8.25) gives 87500 / 10000 = 8, and
  // 97500 (9.75) gives 107500 / 10000 less a tenth's worth of remainder, so 10.
  font.Size = static_cast<int>((state.size + 5000) / 10000);
  // The mask is rebuilt from zero, so a style that is off in the state is also cleared in the
  // font.
  font.Style = (state.bold ? vcl::fsBold : 0) | (state.italic ? vcl::fsItalic : 0) |
               (state.underline ? vcl::fsUnderline : 0) | (state.strikethrough ? vcl::fsStrikeOut : 0);
  font.Charset = state.charset;
}

}  // namespace

// Gives back the reference that EventSinkChanged obtained.
TPrentolo::~TPrentolo() {
  if (EventSink) EventSink->Release();
}

void TPrentolo::EventSinkChanged(IUnknown* eventSink) {
  if (EventSink) EventSink->Release();
  // Cleared before the query, so that a null eventSink does not leave a pointer to the sink just
  // released.
  EventSink = nullptr;
  // A successful query adds the reference released later. A failed one sets the pointer to null,
  // so a sink without IDispatch counts as no sink.
  if (eventSink) eventSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&EventSink));
}

// Empty because the control offers no property pages; the callback is not called.
void TPrentolo::DefinePropertyPages(const std::function<void(REFCLSID)>&) {}

void TPrentolo::InitializeControl() {
  // The pointer is borrowed from the base class and is not deleted here.
  PanelControl = static_cast<vcl::TPanel*>(Control());
  // The handlers capture this, so they may fire only while the control lives. The sizes and the
  // flag are taken by reference so that the relay's answers reach the panel.
  PanelControl->OnCanResize = [this](vcl::TObject* s, int& w, int& h, bool& r) { CanResizeEvent(s, w, h, r); };
  PanelControl->OnClick = [this](vcl::TObject* s) { ClickEvent(s); };
  PanelControl->OnConstrainedResize = [this](vcl::TObject* s, int& a, int& b, int& c, int& d) {
    ConstrainedResizeEvent(s, a, b, c, d);
  };
  PanelControl->OnDblClick = [this](vcl::TObject* s) { DblClickEvent(s); };
  PanelControl->OnResize = [this](vcl::TObject* s) { ResizeEvent(s); };
  // The form is shared between controls. Without the lock, two controls initializing at once could
  // both find it missing and each create one.
  std::lock_guard<std::recursive_mutex> hold(UnitLock());
  if (!FrmMain) FrmMain = new TFrmMain(nullptr);
  // Keeps the form's position but gives it zero width and height; this runs for each control that
  // is initialized.
  FrmMain->SetBounds(FrmMain->Left(), FrmMain->Top(), 0, 0);
}

// --- event relays ------------------------------------------------------------------------------

namespace {

// Points at the caller's variable instead of copying it, so the variable must outlive the event
// call. The variant owns nothing and needs no clearing.
VARIANT ByRef(LONG* value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_I4;
  v.plVal = value;
  return v;
}

// VT_BOOL means a 16-bit VARIANT_BOOL, so the address of a C++ bool would not do.
VARIANT ByRef(VARIANT_BOOL* value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_BOOL;
  v.pboolVal = value;
  return v;
}

}  // namespace

void TPrentolo::CanResizeEvent(vcl::TObject*, int& newWidth, int& newHeight, bool& resize) {
  if (!EventSink) return;
  // Locals of the exact types the variants point to; they start with the panel's proposal, which
  // therefore stands if the container changes nothing.
  LONG width = newWidth, height = newHeight;
  VARIANT_BOOL allow = Bool(resize);
  std::vector<VARIANT> args = {ByRef(&width), ByRef(&height), ByRef(&allow)};
  winlayer::InvokeDispatchMethod(EventSink, DISPID_OnCanResize, args);
  newWidth = width;
  newHeight = height;
  // Any nonzero answer allows the resize, not just VARIANT_TRUE (-1).
  resize = allow != VARIANT_FALSE;
}

void TPrentolo::ClickEvent(vcl::TObject*) {
  std::vector<VARIANT> none;
  if (EventSink) winlayer::InvokeDispatchMethod(EventSink, DISPID_OnClick, none);
}

void TPrentolo::ConstrainedResizeEvent(vcl::TObject*, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
  if (!EventSink) return;
  // The index order is minimum width, minimum height, maximum width, maximum height, and the
  // arguments and the copying back below must both keep to it.
  LONG limits[4] = {minWidth, minHeight, maxWidth, maxHeight};
  std::vector<VARIANT> args = {ByRef(&limits[0]), ByRef(&limits[1]), ByRef(&limits[2]), ByRef(&limits[3])};
  winlayer::InvokeDispatchMethod(EventSink, DISPID_OnConstrainedResize, args);
  minWidth = limits[0];
  minHeight = limits[1];
  maxWidth = limits[2];
  maxHeight = limits[3];
}

void TPrentolo::DblClickEvent(vcl::TObject*) {
  std::vector<VARIANT> none;
  if (EventSink) winlayer::InvokeDispatchMethod(EventSink, DISPID_OnDblClick, none);
}

void TPrentolo::ResizeEvent(vcl::TObject*) {
  std::vector<VARIANT> none;
  if (EventSink) winlayer::InvokeDispatchMethod(EventSink, DISPID_OnResize, none);
}

// --- panel properties --------------------------------------------------------------------------

#define PANEL_BOOL_PROPERTY(Name)                                                   \
  HRESULT TPrentolo::get_##Name(VARIANT_BOOL* Value) {                              \
    if (!Value) return E_POINTER;                                                   \
    return vcl::SafeCall([&] { *Value = Bool(PanelControl->Name); });               \
  }                                                                                 \
  HRESULT TPrentolo::put_##Name(VARIANT_BOOL Value) {                               \
    return vcl::SafeCall([&] { PanelControl->Name = Value != VARIANT_FALSE; });     \
  }

// Values are converted by number alone, so the COM enum and the VCL enum must give the same number
// to the same meaning.
#define PANEL_ENUM_PROPERTY(Name, Type, VclType)                                          \
  HRESULT TPrentolo::get_##Name(Type* Value) {                                            \
    if (!Value) return E_POINTER;                                                         \
    return vcl::SafeCall([&] { *Value = static_cast<Type>(PanelControl->Name); });        \
  }                                                                                       \
  HRESULT TPrentolo::put_##Name(Type Value) {                                             \
    return vcl::SafeCall([&] { PanelControl->Name = static_cast<vcl::VclType>(Value); }); \
  }

#define PANEL_SHORT_PROPERTY(Name)                                        \
  HRESULT TPrentolo::get_##Name(short* Value) {                           \
    if (!Value) return E_POINTER;                                         \
    return vcl::SafeCall([&] { *Value = PanelControl->Name; });           \
  }                                                                       \
  HRESULT TPrentolo::put_##Name(short Value) {                            \
    return vcl::SafeCall([&] { PanelControl->Name = Value; });            \
  }

// By COM convention the caller frees the string a getter returns.
#define PANEL_TEXT_PROPERTY(Name)                                         \
  HRESULT TPrentolo::get_##Name(BSTR* Value) {                            \
    if (!Value) return E_POINTER;                                         \
    return vcl::SafeCall([&] { *Value = Wide(PanelControl->Name); });     \
  }                                                                       \
  HRESULT TPrentolo::put_##Name(BSTR Value) {                             \
    return vcl::SafeCall([&] { PanelControl->Name = Narrow(Value); });    \
  }

// Each line expands to a getter and a setter, so the name must match both the panel's member and
// the declarations in the class.
PANEL_ENUM_PROPERTY(Alignment, TxAlignment, TAlignment)
PANEL_BOOL_PROPERTY(AutoSize)
PANEL_ENUM_PROPERTY(BevelInner, TxBevelCut, TBevelCut)
PANEL_ENUM_PROPERTY(BevelOuter, TxBevelCut, TBevelCut)
PANEL_ENUM_PROPERTY(BorderStyle, TxBorderStyle, TBorderStyle)
PANEL_TEXT_PROPERTY(Caption)
PANEL_BOOL_PROPERTY(Ctl3D)
PANEL_BOOL_PROPERTY(UseDockManager)
PANEL_BOOL_PROPERTY(DockSite)
PANEL_SHORT_PROPERTY(DragCursor)
PANEL_ENUM_PROPERTY(DragMode, TxDragMode, TDragMode)
PANEL_BOOL_PROPERTY(Enabled)
PANEL_BOOL_PROPERTY(FullRepaint)
PANEL_BOOL_PROPERTY(Locked)
PANEL_BOOL_PROPERTY(ParentColor)
PANEL_BOOL_PROPERTY(ParentCtl3D)
PANEL_BOOL_PROPERTY(Visible)
PANEL_BOOL_PROPERTY(DoubleBuffered)
PANEL_SHORT_PROPERTY(Cursor)
PANEL_ENUM_PROPERTY(HelpType, TxHelpType, THelpType)
PANEL_TEXT_PROPERTY(HelpKeyword)

HRESULT TPrentolo::get_Color(OLE_COLOR* Value) {
  if (!Value) return E_POINTER;
  // System colours carry the high bit in both encodings.
  return vcl::SafeCall([&] { *Value = static_cast<OLE_COLOR>(PanelControl->Color); });
}

// The bits pass through unchanged, so a system colour such as 0x80000005 stays one.
HRESULT TPrentolo::put_Color(OLE_COLOR Value) {
  return vcl::SafeCall([&] { PanelControl->Color = static_cast<vcl::TColor>(Value); });
}

// Both callbacks work on the live font data, so a change made through the returned object changes
// the panel's font.
HRESULT TPrentolo::get_Font(IFontDisp** Value) {
  if (!Value) return E_POINTER;
  // The font object shares the panel's font data, so it stays valid if the control goes first.
  auto font = PanelControl->Font()->Shared();
  *Value = winlayer::CreateOleFontObject([font] { return FontState(*font); },
                                         [font](const winlayer::OleFontState& state) { AssignFont(*font, state); });
  return *Value ? S_OK : E_OUTOFMEMORY;
}

HRESULT TPrentolo::put_Font(IFontDisp* Value) {
  return vcl::SafeCall([&] {
    winlayer::OleFontState state;
    // Thrown before anything is assigned, so a null or unreadable font leaves the panel's font as
    // it was.
    if (!Value || !winlayer::ReadOleFont(Value, &state)) throw vcl::EOleSysError("Invalid font", E_INVALIDARG);
    // Only the values are taken; no reference to the caller's object is kept.
    AssignFont(PanelControl->Font()->Value(), state);
  });
}

// Assignment by reference copies the values too, exactly as put_Font does.
HRESULT TPrentolo::putref_Font(IFontDisp* Value) { return put_Font(Value); }

HRESULT TPrentolo::get_AlignDisabled(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] { *Value = Bool(PanelControl->AlignDisabled()); });
}

HRESULT TPrentolo::get_VisibleDockClientCount(LONG* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] { *Value = PanelControl->VisibleDockClientCount(); });
}

HRESULT TPrentolo::DrawTextBiDiModeFlagsReadingOnly(LONG* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] { *Value = PanelControl->DrawTextBiDiModeFlagsReadingOnly(); });
}

HRESULT TPrentolo::InitiateAction() {
  return vcl::SafeCall([&] { PanelControl->InitiateAction(); });
}

HRESULT TPrentolo::IsRightToLeft(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] { *Value = Bool(PanelControl->IsRightToLeft()); });
}

HRESULT TPrentolo::UseRightToLeftReading(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] { *Value = Bool(PanelControl->UseRightToLeftReading()); });
}

HRESULT TPrentolo::UseRightToLeftScrollBar(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] { *Value = Bool(PanelControl->UseRightToLeftScrollBar()); });
}

// Any nonzero argument counts as true.
HRESULT TPrentolo::SetSubComponent(VARIANT_BOOL IsSubComponent) {
  return vcl::SafeCall([&] { PanelControl->SetSubComponent(IsSubComponent != VARIANT_FALSE); });
}
