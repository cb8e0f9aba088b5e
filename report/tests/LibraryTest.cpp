// The real library loaded in-process, as a container would: objects from its class factory,
// called through the dual interface's vtable and late-bound through IDispatch, with events.
#include <gtest/gtest.h>

#include <vector>

#include "PrentoloControl_TLB.h"
#include "ReportTestSupport.h"
#include "WinBase.h"
#include "objbase.h"
#include "ocidl.h"

namespace {

using report_test::Narrow;
using report_test::Text;

// Drives the built library from the host's side of the COM boundary, so a change in exports,
// vtable order, dispids or argument defaults shows up here. SetUp loads the library and gets a new
// control through its class factory. The tests then reach that control through control_, by direct
// interface calls, by raw vtable slots, or late-bound through Call. Failures inside the control
// tend to surface as text in Caption and not as an HRESULT, so many checks read that text back.
// EventSink plays the host's part for events. TearDown frees the report before the last reference
// goes.
class Library : public report_test::TempWorld {
 protected:
  void SetUp() override {
    TempWorld::SetUp();
    CoInitialize(nullptr);
    module_ = LoadLibraryA(PRENTOLO_LIBRARY);
    ASSERT_NE(module_, nullptr);
    // The detour through void* turns the generic procedure address into the typed function pointer
    // without a direct cast between unrelated function types, which compilers may warn about.
    auto getClassObject =
        reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Prentolo, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrentolo, reinterpret_cast<void**>(&control_)), S_OK);
    // CreateInstance gave control_ a reference of its own, so the factory can go at once.
    factory->Release();
  }
  void TearDown() override {
    // googletest runs TearDown even when an ASSERT ended SetUp early, and control_ is still null
    // then.
    if (control_) {
      control_->FreeReport();
      control_->Release();
    }
    // The library stays loaded: the layer keeps in-process servers for the process's life.
    CoUninitialize();
    TempWorld::TearDown();
  }

  // The getter hands over a BSTR that the caller owns, so the text is copied into a std::string
  // before the BSTR is freed.
  std::string Caption() {
    BSTR caption = nullptr;
    EXPECT_EQ(control_->get_Caption(&caption), S_OK);
    std::string text = Narrow(caption);
    SysFreeString(caption);
    return text;
  }

  // A late-bound call with the arguments first-first; texts become BSTRs.
  HRESULT Call(DISPID dispid, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    // IDispatch wants positional arguments last-first: a call written as {a, b} goes out with b in
    // rgvarg[0] and a in rgvarg[1].
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A late-bound property put must pass its new value as an argument named DISPID_PROPERTYPUT.
    // Method calls and property gets send no named arguments.
    if (flags == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &put;
      params.cNamedArgs = 1;
    }
    HRESULT hr = control_->Invoke(dispid, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    // Call takes over the arguments and clears them whether or not Invoke succeeded. The copies in
    // args share the same BSTRs, so they must not be cleared as well, and a caller must not use an
    // argument again afterwards.
    for (auto& v : reversed) VariantClear(&v);
    return hr;
  }

  // The returned VARIANT owns its BSTR. Handing it to Call is enough to have it freed.
  static VARIANT TextArg(const std::string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = Text(text);
    return v;
  }

  HMODULE module_ = nullptr;
  IPrentolo* control_ = nullptr;
};

TEST_F(Library, DispidThirtyNineReachesAddConnectionStr) {
  ASSERT_EQ(Call(39, DISPATCH_METHOD, {TextArg(SqliteConnectionString())}), S_OK);
  EXPECT_EQ(Caption(), "连接数据库成功！");
  VARIANT caption;
  ASSERT_EQ(Call(DISPID_CAPTION, DISPATCH_PROPERTYGET, {}, &caption), S_OK);
  EXPECT_EQ(Narrow(caption.bstrVal), "连接数据库成功！");
  VariantClear(&caption);

  // The name is given in lower case on purpose, to check that name lookup ignores case as
  // Automation clients expect. The const_cast is there because GetIDsOfNames takes non-const
  // strings.
  LPOLESTR name[] = {const_cast<LPOLESTR>(u"addconnectionstr")};
  DISPID dispid = 0;
  ASSERT_EQ(control_->GetIDsOfNames(IID_NULL, name, 1, 0, &dispid), S_OK);
  EXPECT_EQ(dispid, 39);
}

// The dual interface's layout is the contract for early-bound hosts: members at their slots.
TEST_F(Library, MembersSitAtTheirVtableSlots) {
  // A COM interface pointer points at an object whose first word is the address of its vtable, so
  // one dereference gives the array of slots.
  void** vtable = *reinterpret_cast<void***>(control_);
  using PutText = HRESULT (*)(IPrentolo*, BSTR);
  using GetText = HRESULT (*)(IPrentolo*, BSTR*);
  BSTR connection = Text(SqliteConnectionString());
  // Slots 0 to 6 hold the three IUnknown and four IDispatch methods, so the interface's own
  // members start at 7 and slot 62 is the 56th of them. Inserting or moving a member shifts the
  // later slots and breaks hosts compiled against the old order.
  ASSERT_EQ(reinterpret_cast<PutText>(vtable[62])(control_, connection), S_OK);  // AddConnectionStr
  SysFreeString(connection);
  BSTR caption = nullptr;
  ASSERT_EQ(reinterpret_cast<GetText>(vtable[17])(control_, &caption), S_OK);  // Caption get
  EXPECT_EQ(Narrow(caption), "连接数据库成功！");
  SysFreeString(caption);
  BSTR name = Text("演出");
  // Slot 134 is the 128th member after the seven inherited ones, which agrees with the member
  // count of 128 expected from the type information in the next test.
  ASSERT_EQ(reinterpret_cast<PutText>(vtable[134])(control_, name), S_OK);  // RSCName put
  SysFreeString(name);
  ASSERT_EQ(reinterpret_cast<GetText>(vtable[133])(control_, &caption), S_OK);  // RSCName get
  EXPECT_EQ(Narrow(caption), "演出");
  SysFreeString(caption);
}

TEST_F(Library, OmittedArgumentsTakeTheDeclaredDefaults) {
  ITypeInfo* info = nullptr;
  ASSERT_EQ(control_->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // The count is copied out because attr must not be read after ReleaseTypeAttr.
  const int members = attr->cFuncs;
  EXPECT_EQ(members, 128);
  info->ReleaseTypeAttr(attr);
  // The parameter index is zero-based: {57, 3, VT_INT, "", 0} says that the fourth parameter of
  // dispid 57 defaults to the integer 0. Only text is compared for VT_BSTR rows and only number
  // for the others.
  struct Expected {
    DISPID dispid;
    int parameter;
    VARTYPE vt;
    std::string text;
    long number;
  };
  const Expected expected[] = {
      {57, 2, VT_BSTR, "XML", 0}, {57, 3, VT_INT, "", 0}, {52, 1, VT_INT, "", 1}, {52, 2, VT_INT, "", 1},
      {39, 0, VT_BSTR, "", 0},    {45, 0, VT_I4, "", 0},
  };
  for (const auto& e : expected) {
    bool found = false;
    // The scan goes on after a match, so if several functions share a dispid, as a property's get
    // and put do, each must carry the default.
    for (int i = 0; i < members; ++i) {
      FUNCDESC* desc = nullptr;
      ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
      if (desc->memid == e.dispid) {
        found = true;
        const PARAMDESC& param = desc->lprgelemdescParam[e.parameter].paramdesc;
        // The default value structure is only valid when this flag is set, so the check has to
        // stop the test before pparamdescex is followed.
        ASSERT_TRUE(param.wParamFlags & PARAMFLAG_FHASDEFAULT) << e.dispid;
        const VARIANT& value = param.pparamdescex->varDefaultValue;
        EXPECT_EQ(value.vt, e.vt);
        // VT_INT and VT_I4 values share the same storage in the VARIANT union, so lVal reads both.
        if (e.vt == VT_BSTR) EXPECT_EQ(Narrow(value.bstrVal), e.text);
        else EXPECT_EQ(value.lVal, e.number);
      }
      info->ReleaseFuncDesc(desc);
    }
    EXPECT_TRUE(found) << e.dispid;
  }
  info->Release();

  // AddConnectionStr() with nothing connects to the empty string, and says why that failed.
  ASSERT_EQ(Call(39, DISPATCH_METHOD, {}), S_OK);
  // The late-bound call itself returned S_OK; the failed connection is reported through Caption.
  EXPECT_EQ(Caption(), "No database file is named in the connection string.");
  EXPECT_EQ(Call(45, DISPATCH_METHOD, {}), S_OK);  // SetMainADOQ(CurIndex = 0)
  EXPECT_EQ(Call(24, DISPATCH_METHOD, {}), DISP_E_PARAMNOTOPTIONAL) << "AddProcedureName has no defaults";
}

// Records the events it receives and answers resize permission and limits as told.
class EventSink final : public IDispatch {
 public:
  // The events interface is a dispinterface, whose calls all arrive through Invoke, so the sink's
  // plain IDispatch pointer can answer for it too.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_IPrentoloEvents) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Nothing is deleted at zero because the sinks are local variables of the test. The count exists
  // only to be inspected.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Every event is recorded before it is answered, so the list also shows events whose arguments
    // the sink leaves alone.
    events.push_back(dispid);
    // Arguments arrive last-first.
    if (dispid == DISPID_OnCanResize && params->cArgs == 3) {
      // With three arguments reversed, rgvarg[2] is the first one, the proposed width, and
      // rgvarg[0] is the last, the permission flag. Both are passed by reference, which is how the
      // sink's answer gets back to the control.
      seenWidth = *params->rgvarg[2].plVal;
      *params->rgvarg[0].pboolVal = allowResize ? VARIANT_TRUE : VARIANT_FALSE;
    }
    if (dispid == DISPID_OnConstrainedResize && params->cArgs == 4) {
      // Of four reversed arguments, rgvarg[1] is the third, the maximum width. The incoming value
      // is saved before the next line may overwrite it.
      seenMaxWidth = *params->rgvarg[1].plVal;
      if (maxWidth) *params->rgvarg[1].plVal = maxWidth;
    }
    return S_OK;
  }
  // Starts at 1 for the test's own hold on the sink, so a return to 1 after Unadvise shows that
  // the connection point gave back what it took.
  ULONG refs = 1;
  std::vector<DISPID> events;
  bool allowResize = true;
  LONG maxWidth = 0;
  // Minus one marks an event that never came, which keeps it apart from a genuine 0 such as the
  // unset width limit.
  LONG seenWidth = -1;
  LONG seenMaxWidth = -1;
};

TEST_F(Library, EventsReachAConnectedSink) {
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(DIID_IPrentoloEvents, &point), S_OK);
  // The connection point holds a reference of its own, so the container interface is no longer
  // needed.
  container->Release();
  IOleInPlaceObject* inPlace = nullptr;
  ASSERT_EQ(control_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)), S_OK);

  // Without a sink, resizing works and leaves the limits as they were.
  RECT first = {0, 0, 400, 100};
  EXPECT_EQ(inPlace->SetObjectRects(&first, &first), S_OK);

  EventSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  EventSink other;
  DWORD otherCookie = 0;
  // The connection point accepts a single sink, and the refused second Advise must not disturb the
  // first one.
  EXPECT_EQ(point->Advise(&other, &otherCookie), CONNECT_E_ADVISELIMIT);

  // The limit of 250 lies below the requested 300. OnCanResize comes first and therefore still
  // sees 300, before the sink narrows the maximum in OnConstrainedResize.
  sink.maxWidth = 250;
  RECT second = {0, 0, 300, 120};
  ASSERT_EQ(inPlace->SetObjectRects(&second, &second), S_OK);
  EXPECT_EQ(sink.events, (std::vector<DISPID>{DISPID_OnCanResize, DISPID_OnConstrainedResize, DISPID_OnResize}));
  EXPECT_EQ(sink.seenWidth, 300);
  EXPECT_EQ(sink.seenMaxWidth, 0) << "no limit was set before";

  sink.events.clear();
  sink.allowResize = false;
  RECT third = {0, 0, 500, 500};
  // A refusal by the sink is not an error for the container: SetObjectRects still returns S_OK,
  // but neither the limits event nor the resize event follows.
  ASSERT_EQ(inPlace->SetObjectRects(&third, &third), S_OK);
  EXPECT_EQ(sink.events, (std::vector<DISPID>{DISPID_OnCanResize})) << "a refused resize stops there";

  // The sink lives on the stack, so the connection must be cut before the test ends or the control
  // would keep a pointer to a dead object.
  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(sink.refs, 1u);
  RECT fourth = {0, 0, 10, 10};
  EXPECT_EQ(inPlace->SetObjectRects(&fourth, &fourth), S_OK);
  // The one entry is the refused resize from before; resizing after Unadvise added nothing.
  EXPECT_EQ(sink.events.size(), 1u);
  inPlace->Release();
  point->Release();
}

TEST_F(Library, ConnectionObjectNeverShowsThePassword) {
  BSTR connection = Text(SqliteConnectionString() + ";User ID=admin;Password=Sup3rSecret");
  ASSERT_EQ(control_->AddConnectionStr(connection), S_OK);
  SysFreeString(connection);
  EXPECT_EQ(Caption(), "连接数据库成功！");
  VARIANT object;
  VariantInit(&object);
  ASSERT_EQ(control_->get_ConnectionObj(&object), S_OK);
  ASSERT_EQ(object.vt, VT_DISPATCH);
  LPOLESTR name[] = {const_cast<LPOLESTR>(u"ConnectionString")};
  DISPID dispid = 0;
  ASSERT_EQ(object.pdispVal->GetIDsOfNames(IID_NULL, name, 1, 0, &dispid), S_OK);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT text;
  VariantInit(&text);
  ASSERT_EQ(object.pdispVal->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &text, nullptr, nullptr), S_OK);
  std::string shown = Narrow(text.bstrVal);
  EXPECT_EQ(shown.find("Sup3rSecret"), std::string::npos) << shown;
  // Finding the user name shows that the password alone was taken out and that the string was not
  // simply blanked.
  EXPECT_NE(shown.find("User ID=admin"), std::string::npos) << shown;
  VariantClear(&text);
  // The VARIANT owns a reference to the connection object, and clearing it releases that
  // reference.
  VariantClear(&object);
}

TEST_F(Library, PanelPropertiesAndFont) {
  EXPECT_EQ(control_->put_Alignment(taRightJustify), S_OK);
  TxAlignment alignment = taCenter;
  EXPECT_EQ(control_->get_Alignment(&alignment), S_OK);
  EXPECT_EQ(alignment, taRightJustify);
  // Starts at the opposite of the expected value, so a getter that succeeds without writing its
  // result is caught.
  VARIANT_BOOL visible = VARIANT_FALSE;
  EXPECT_EQ(control_->get_Visible(&visible), S_OK);
  EXPECT_EQ(visible, VARIANT_TRUE);
  EXPECT_EQ(control_->put_Color(0x00112233), S_OK);
  OLE_COLOR color = 0;
  EXPECT_EQ(control_->get_Color(&color), S_OK);
  EXPECT_EQ(color, 0x00112233u);
  IFontDisp* font = nullptr;
  ASSERT_EQ(control_->get_Font(&font), S_OK);
  VARIANT bold;
  VariantInit(&bold);
  bold.vt = VT_BOOL;
  bold.boolVal = VARIANT_TRUE;
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {&bold, &put, 1, 1};
  ASSERT_EQ(font->Invoke(DISPID_FONT_BOLD, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
  // The font is fetched a second time and bold is read from that object, which checks that the
  // change reached the panel and not just the first wrapper.
  IFontDisp* again = nullptr;
  ASSERT_EQ(control_->get_Font(&again), S_OK);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT read;
  VariantInit(&read);
  ASSERT_EQ(again->Invoke(DISPID_FONT_BOLD, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &read, nullptr, nullptr), S_OK);
  EXPECT_EQ(read.boolVal, VARIANT_TRUE) << "the font object writes through to the panel's font";
  EXPECT_EQ(control_->put_Font(again), S_OK);
  // A null font is refused with E_INVALIDARG, unlike the control's own font handed back to it on
  // the line before.
  EXPECT_EQ(control_->put_Font(nullptr), E_INVALIDARG);
  again->Release();
  font->Release();
}

}  // namespace
