/*
 * Drives table-based IDispatch support from end to end. kSampleInfo describes the members of
 * ISample, and Sample passes name lookups, calls and type information requests to the winlayer
 * functions along with that table. A call travels from a dispid and variants through a table row
 * to a virtual method, and Sample keeps what arrived in public fields for the tests to read. The
 * later tests cover a connection point that accepts one sink and a font object that works through
 * callbacks. Sample and Container count references without deleting themselves, so they can live
 * on the stack.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "ole2.h"
#include "winlayer/ConnectionPoint.h"
#include "winlayer/DispatchTable.h"
#include "winlayer/OleFontObject.h"

namespace {

using winlayer::DefaultNumber;
using winlayer::DefaultText;
using winlayer::DispCall;
using winlayer::DispCallRet;

// Travels as VT_I4 in the table, so shDark is the number 1 to a caller.
enum Shade { shLight = 0, shDark = 1 };

// A dual interface of the test's own, with the kinds of members controls have.
struct ISample : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Title(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Title(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Shade(Shade* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Shade(Shade value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Export(BSTR path, BSTR type, int showSet) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsOn(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Take(VARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fail() = 0;
};

// The number after the invoke kind is the vtable slot. IUnknown and IDispatch fill slots 0 to 6,
// so get_Title is 7 and Fail, the eighth method, is 14; reordering ISample means renumbering here.
// A property's get and put rows share a dispid and differ by invoke kind. Row order matters as
// well, since GetFuncDesc takes a row index.
const winlayer::DispInterfaceInfo kSampleInfo = {
    GUID{0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}},
    "ISample",
    "Sample",
    true,
    1,
    0,
    {
        {1, "Title", INVOKE_PROPERTYGET, 7, VT_BSTR, {}, &DispCallRet<&ISample::get_Title>},
        {1, "Title", INVOKE_PROPERTYPUT, 8, VT_EMPTY, {{"Value", VT_BSTR}}, &DispCall<&ISample::put_Title>},
        {2, "Shade", INVOKE_PROPERTYGET, 9, VT_I4, {}, &DispCallRet<&ISample::get_Shade>},
        {2, "Shade", INVOKE_PROPERTYPUT, 10, VT_EMPTY, {{"Value", VT_I4}}, &DispCall<&ISample::put_Shade>},
        {30, "Export", INVOKE_FUNC, 11, VT_EMPTY,
         {{"Path", VT_BSTR, DefaultText(u"")}, {"Type", VT_BSTR, DefaultText(u"XML")}, {"ShowSet", VT_INT, DefaultNumber(0)}},
         &DispCall<&ISample::Export>, "导出"},
        {31, "IsOn", INVOKE_FUNC, 12, VT_BOOL, {}, &DispCallRet<&ISample::IsOn>},
        {32, "Take", INVOKE_FUNC, 13, VT_EMPTY, {{"Value", VT_VARIANT}}, &DispCall<&ISample::Take>},
        {33, "Fail", INVOKE_FUNC, 14, VT_EMPTY, {}, &DispCall<&ISample::Fail>},
    }};

class Sample final : public ISample {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kSampleInfo.iid) {
      *object = static_cast<ISample*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    return winlayer::CreateTableTypeInfo(kSampleInfo, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return winlayer::DispTableGetIDsOfNames(kSampleInfo, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) override {
    return winlayer::DispTableInvoke(kSampleInfo, static_cast<ISample*>(this), id, flags, params, result, excep, argErr);
  }
  // Returns a new BSTR that belongs to the caller, who frees it by clearing the result variant.
  HRESULT STDMETHODCALLTYPE get_Title(BSTR* value) override {
    *value = SysAllocString(title.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Title(BSTR value) override {
    // A null BSTR is a valid empty string, so it is replaced before std::u16string would read
    // through it.
    title = value ? value : u"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Shade(Shade* value) override {
    *value = shade;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Shade(Shade value) override {
    shade = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Export(BSTR path, BSTR type, int showSet) override {
    // Joins the three arguments into one text so that a single comparison checks them all:
    // "a.fr3", "pdf" and 0 become a.fr3|pdf|0.
    exported = std::u16string(path ? path : u"") + u"|" + (type ? type : u"") + u"|" + (showSet ? u"1" : u"0");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsOn(VARIANT_BOOL* value) override {
    *value = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Take(VARIANT value) override {
    // Keeps the type alone, so nothing of the caller's variant is held after the call.
    taken = value.vt;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Fail() override { return E_UNEXPECTED; }

  std::atomic<ULONG> refs{1};
  std::u16string title;
  Shade shade = shLight;
  std::u16string exported;
  VARTYPE taken = 0;
};

// The variant owns the new BSTR. Call() frees it when it is passed as an argument; elsewhere the
// test has to clear it.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

VARIANT Number(LONG n) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}

// Automation marks a left-out argument with this error code, which lets a caller skip a middle
// argument and still give a later one.
VARIANT Missing() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Calls by dispid with the arguments given first-first, as a scripting host would.
HRESULT Call(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr,
             WORD flags = DISPATCH_METHOD) {
  // Invoke takes arguments last first, so {path, type, showSet} is sent as {showSet, type, path}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put must label its new value with DISPID_PROPERTYPUT, as the only named argument.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  // Frees the arguments for the caller. The vector holds the same BSTR pointers as args, so
  // callers must not clear theirs too, and a set of arguments serves for one call.
  for (auto& v : reversed) VariantClear(&v);
  return hr;
}

TEST(DispatchTable, OmittedArgumentsTakeTheirDefaults) {
  Sample sample;
  // Arguments absent from the end and those marked Missing() both take the table's defaults. For
  // "a.fr3", Missing() and 1 the type falls back to XML, giving a.fr3|XML|1.
  const struct {
    std::vector<VARIANT> args;
    std::u16string expected;
  } cases[] = {
      {{}, u"|XML|0"},
      {{Text(u"a.fr3")}, u"a.fr3|XML|0"},
      {{Text(u"a.fr3"), Missing(), Number(1)}, u"a.fr3|XML|1"},
      {{Text(u"a.fr3"), Text(u"pdf")}, u"a.fr3|pdf|0"},
      {{Number(12), Number(7), Text(u"-1")}, u"12|7|1"},  // numbers and texts convert
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Call(&sample, 30, c.args), S_OK);
    EXPECT_EQ(sample.exported, c.expected);
  }
  // Export has three parameters, so a fourth argument is refused rather than ignored.
  EXPECT_EQ(Call(&sample, 30, {Text(u"a"), Text(u"b"), Number(0), Number(0)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(&sample, 99, {}), DISP_E_MEMBERNOTFOUND);
}

TEST(DispatchTable, PropertiesAndReturnValues) {
  Sample sample;
  ASSERT_EQ(Call(&sample, 1, {Text(u"连接数据库成功！")}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
  VARIANT result;
  // Some scripting hosts cannot tell a property read from a call without arguments and send both
  // flags, so the get row has to answer to the pair.
  ASSERT_EQ(Call(&sample, 1, {}, &result, DISPATCH_PROPERTYGET | DISPATCH_METHOD), S_OK);
  EXPECT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(result.bstrVal), u"连接数据库成功！");
  // The text must be released before result is used again; the later results are a number and a
  // boolean, which own nothing.
  VariantClear(&result);

  ASSERT_EQ(Call(&sample, 2, {Number(1)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
  EXPECT_EQ(sample.shade, shDark);
  ASSERT_EQ(Call(&sample, 2, {}, &result, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 1);

  ASSERT_EQ(Call(&sample, 31, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Call(&sample, 31, {}, nullptr), S_OK) << "a result nobody asked for is dropped";

  ASSERT_EQ(Call(&sample, 32, {Missing()}), S_OK) << "an optional variant stays missing";
  EXPECT_EQ(sample.taken, VT_ERROR);
  EXPECT_EQ(Call(&sample, 33, {}), E_UNEXPECTED);
}

TEST(DispatchTable, MismatchedArgumentIsNamed) {
  Sample sample;
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_UNKNOWN;
  object.punkVal = &sample;
  // Gives the variant its own reference, which the VariantClear loop below releases, so the count
  // ends at 1 again.
  sample.AddRef();
  std::vector<VARIANT> reversed = {object, Text(u"a")};  // Export("a", <object>)
  DISPPARAMS params = {reversed.data(), nullptr, 2, 0};
  UINT argErr = 99;
  EXPECT_EQ(sample.Invoke(30, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argErr), DISP_E_TYPEMISMATCH);
  // The index refers to the reversed array: the object is the second argument of Export but stands
  // at position 0.
  EXPECT_EQ(argErr, 0u);
  for (auto& v : reversed) VariantClear(&v);
  EXPECT_EQ(sample.refs.load(), 1u);
}

TEST(DispatchTable, NamesAndTypeInformation) {
  Sample sample;
  // Lookup ignores case. The first name is the member and the next one a parameter of it, whose id
  // is its position: Type is the second parameter, hence 1.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"export"), const_cast<LPOLESTR>(u"TYPE")};
  DISPID ids[2];
  ASSERT_EQ(sample.GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 30);
  EXPECT_EQ(ids[1], 1);
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Nope")};
  EXPECT_EQ(sample.GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);

  ITypeInfo* info = nullptr;
  ASSERT_EQ(sample.GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, kSampleInfo.members.size());
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  info->ReleaseTypeAttr(attr);
  FUNCDESC* desc = nullptr;
  // The index counts table rows from zero, with get and put rows counted separately, so 4 is
  // Export.
  ASSERT_EQ(info->GetFuncDesc(4, &desc), S_OK);
  EXPECT_EQ(desc->memid, 30);
  EXPECT_EQ(desc->cParams, 3);
  // The offset is the slot times the pointer size, for example 11 * 8 = 88 with 8-byte pointers.
  EXPECT_EQ(desc->oVft, static_cast<SHORT>(11 * sizeof(void*)));
  const ELEMDESC& type = desc->lprgelemdescParam[1];
  // Has to hold before the next line, because pparamdescex is meaningful only when this flag is
  // set.
  ASSERT_TRUE(type.paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT);
  EXPECT_EQ(std::u16string(type.paramdesc.pparamdescex->varDefaultValue.bstrVal), u"XML");
  // The description belongs to the type information, so its default text is compared before this
  // call gives it back.
  info->ReleaseFuncDesc(desc);
  BSTR name = nullptr, doc = nullptr;
  // The name and help text come back as BSTRs that the caller frees; null is passed for the two
  // outputs that are not wanted.
  ASSERT_EQ(info->GetDocumentation(30, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(doc), u"导出");
  SysFreeString(name);
  SysFreeString(doc);
  // Invoking through the type information reaches the same member.
  VARIANT arg = Text(u"p");
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  ASSERT_EQ(info->Invoke(static_cast<ISample*>(&sample), 30, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(sample.exported, u"p|XML|0");
  VariantClear(&arg);
  info->Release();
}

// A container with one single-sink connection point, as controls have for their events.
class Container final : public IConnectionPointContainer {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IConnectionPointContainer) {
      *object = static_cast<IConnectionPointContainer*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override {
    if (riid != point.Iid()) return CONNECT_E_NOCONNECTION;
    *cp = &point;
    // The pointer handed out carries a reference, which the test returns with cp->Release().
    point.AddRef();
    return S_OK;
  }
  std::atomic<ULONG> refs{1};
  // Starts at a non-null marker, so a null found later must have come from the callback.
  IUnknown* lastChange = reinterpret_cast<IUnknown*>(1);
  // Declared after lastChange because its callback writes there: members are destroyed in reverse
  // order, so the point goes first.
  winlayer::ConnectionPoint point{this, kSampleInfo.iid, true, [this](IUnknown* sink) { lastChange = sink; }};
};

TEST(ConnectionPoint, OneSinkAtATime) {
  Container container;
  Sample first, second;
  IConnectionPoint* cp = nullptr;
  ASSERT_EQ(container.FindConnectionPoint(kSampleInfo.iid, &cp), S_OK);
  DWORD cookie = 0, other = 0;
  ASSERT_EQ(cp->Advise(&first, &cookie), S_OK);
  EXPECT_EQ(container.lastChange, static_cast<IUnknown*>(static_cast<ISample*>(&first)));
  EXPECT_EQ(cp->Advise(&second, &other), CONNECT_E_ADVISELIMIT);
  // A refused sink must not keep a reference, or the count would read 2.
  EXPECT_EQ(second.refs.load(), 1u);
  // A cookie that was not issued must leave the first sink connected, which the next call relies
  // on.
  EXPECT_EQ(cp->Unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(cp->Unadvise(cookie), S_OK);
  EXPECT_EQ(container.lastChange, nullptr);
  EXPECT_EQ(first.refs.load(), 1u);
  cp->Release();
  EXPECT_EQ(container.refs.load(), 1u);
}

TEST(OleFont, PropertiesGoThroughTheCallbacks) {
  winlayer::OleFontState state;
  // Both callbacks capture state by reference, so it must outlive the font. One returns a copy of
  // the whole state and the other replaces it.
  IFontDisp* font = winlayer::CreateOleFontObject([&state] { return state; },
                                                  [&state](const winlayer::OleFontState& s) { state = s; });
  VARIANT value = Text(u"宋体");
  DISPID put = DISPID_PROPERTYPUT;
  // Holds the address of value, so assigning a new variant to value below changes the argument of
  // the second call without rebuilding this.
  DISPPARAMS params = {&value, &put, 1, 1};
  ASSERT_EQ(font->Invoke(DISPID_FONT_NAME, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
  VariantClear(&value);
  value = Number(-1);
  ASSERT_EQ(font->Invoke(DISPID_FONT_BOLD, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(state.name, u"宋体");
  EXPECT_TRUE(state.bold);
  // Setting bold moves the weight along with it, so the two fields agree.
  EXPECT_EQ(state.weight, 700);
  winlayer::OleFontState read;
  ASSERT_TRUE(winlayer::ReadOleFont(font, &read));
  EXPECT_EQ(read.name, u"宋体");
  EXPECT_TRUE(read.bold);
  EXPECT_EQ(read.size, state.size);
  font->Release();

  FONTDESC desc = {sizeof(FONTDESC), const_cast<LPOLESTR>(u"Arial"), {}, 400, 0, TRUE, FALSE, FALSE};
  // The size is a currency value in 1/10000 of a point, so 120000 is 12 points, and ReadOleFont
  // returns it in the same unit.
  desc.cySize.int64 = 120000;
  IFontDisp* made = nullptr;
  ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&made)), S_OK);
  ASSERT_TRUE(winlayer::ReadOleFont(made, &read));
  EXPECT_EQ(read.name, u"Arial");
  EXPECT_TRUE(read.italic);
  EXPECT_EQ(read.size, 120000);
  made->Release();
}

}  // namespace
