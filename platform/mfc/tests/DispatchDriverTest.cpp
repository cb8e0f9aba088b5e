// Dispatch drivers and event sink maps: what InvokeHelper puts into DISPPARAMS for each type
// string, how results come back, reference counting of drivers, empty results, and events
// routed through a class's sink map and its base class's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinNls.h"
#include "afxdisp.h"

namespace {

// Checks both directions of automation calls. In the driver tests, InvokeHelper or SetProperty
// packs C++ arguments into DISPPARAMS and calls the fake object's Invoke, which records the call
// and plays back a preset answer or failure for the driver to convert. In the event test,
// hand-built DISPPARAMS go through AfxDispatchControlEvent to sink-map handlers, which store what
// they receive. DISPPARAMS hold their arguments last to first on both routes. The fake counts
// references without deleting itself, so the tests keep it on the stack and read the count
// directly.
class RecordingDispatch final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Records the call before looking at fail, so even a refused call leaves its id, flags and
  // arguments to inspect.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    lastId = id;
    lastFlags = flags;
    // A property put names its single argument DISPID_PROPERTYPUT. The count is tested first
    // because the name array may be null when nothing is named.
    named = params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    // VARIANT is a plain struct, so emptying the vector would not free the strings it holds; each
    // one has to be cleared first.
    for (VARIANT& v : args) VariantClear(&v);
    args.clear();
    // Walks backwards to restore the written order: with seven arguments rgvarg[6] is read first
    // and becomes args[0]. With none, the unsigned counter stops before it is used.
    for (UINT i = params->cArgs; i-- > 0;) {
      VARIANT copy;
      VariantInit(&copy);
      // Follows a by-reference argument to its value, so a pointer to 41 is stored as a plain 41
      // that stays readable after the call. The target must be initialised, since its old content
      // is cleared first.
      VariantCopyInd(&copy, &params->rgvarg[i]);
      args.push_back(copy);
    }
    if (fail) return DISP_E_MEMBERNOTFOUND;
    // The caller gets a copy it must free, while the fake keeps its own, so one Answer serves
    // several calls.
    if (result) VariantCopy(result, &answer);
    return S_OK;
  }
  ~RecordingDispatch() {
    for (VARIANT& v : args) VariantClear(&v);
    VariantClear(&answer);
  }
  // Gives "?" for a non-string, so a wrong type shows up as a failed comparison. The index must be
  // within args.
  std::string ArgText(size_t i) const {
    return args[i].vt == VT_BSTR ? winlayer::Utf16ToUtf8(args[i].bstrVal, SysStringLen(args[i].bstrVal)) : "?";
  }
  void Answer(const std::string& text) {
    // Frees the string of an earlier Answer, which the assignments below would otherwise leak.
    VariantClear(&answer);
    std::u16string wide = winlayer::Utf8ToUtf16(text);
    answer.vt = VT_BSTR;
    answer.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }

  // Starts at one for the test's own reference; a count of one at the end means the drivers gave
  // back what they took.
  ULONG refs = 1;
  DISPID lastId = 0;
  WORD lastFlags = 0;
  bool named = false;
  bool fail = false;
  std::vector<VARIANT> args;
  VARIANT answer{};
};

TEST(DispatchDriver, ArgumentsArriveFirstToLastWithTheirTypes) {
  RecordingDispatch target;
  // FALSE keeps the driver from releasing the object when it is destroyed, as no reference was
  // handed over.
  COleDispatchDriver driver(&target, FALSE);
  VARIANT extra;
  VariantInit(&extra);
  extra.vt = VT_I2;
  extra.iVal = 7;
  LONG byRef = 41;
  // Neighbouring literals join into one string with a code per argument. The call below is
  // variadic, so the compiler cannot check that its values match these codes in order and type.
  const BYTE params[] = VTS_I4 VTS_I4 VTS_BSTR VTS_BOOL VTS_R8 VTS_VARIANT VTS_PI4;
  long wide = 123456;
  driver.InvokeHelper(137, DISPATCH_METHOD, VT_EMPTY, nullptr, params, 31, wide, "座位 7", TRUE, 2.5, &extra, &byRef);
  EXPECT_EQ(137, target.lastId);
  // Stops the test here on a wrong count, because the lines below index up to args[6].
  ASSERT_EQ(7u, target.args.size());
  EXPECT_EQ(VT_I4, target.args[0].vt);
  EXPECT_EQ(31, target.args[0].lVal);
  EXPECT_EQ(123456, target.args[1].lVal);  // an int and a long read alike
  EXPECT_EQ("座位 7", target.ArgText(2));
  // TRUE is 1 but VARIANT_TRUE is -1, so passing the number through unchanged would fail here.
  EXPECT_EQ(VARIANT_TRUE, target.args[3].boolVal);
  EXPECT_EQ(2.5, target.args[4].dblVal);
  EXPECT_EQ(7, target.args[5].iVal);
  EXPECT_EQ(41, target.args[6].lVal);  // the by-reference value, as the callee saw it
  EXPECT_FALSE(target.named);
}

TEST(DispatchDriver, PropertiesAndResultsConvertToTheAskedType) {
  RecordingDispatch target;
  COleDispatchDriver driver(&target, FALSE);
  driver.SetProperty(8, VT_I4, 255);
  EXPECT_EQ(DISPATCH_PROPERTYPUT, target.lastFlags);
  EXPECT_TRUE(target.named);
  ASSERT_EQ(1u, target.args.size());
  EXPECT_EQ(255, target.args[0].lVal);

  // The answer is text, so asking for VT_I4 forces a conversion; the VT_BSTR call further down
  // reads the same answer unconverted.
  target.Answer("16711680");
  long number = 0;
  driver.GetProperty(13, VT_I4, &number);
  EXPECT_EQ(DISPATCH_PROPERTYGET, target.lastFlags);
  EXPECT_EQ(16711680, number);
  CString text;
  driver.InvokeHelper(65, DISPATCH_METHOD, VT_BSTR, &text, reinterpret_cast<const BYTE*>(VTS_BSTR), "sid");
  EXPECT_EQ(std::string("16711680"), static_cast<LPCTSTR>(text));
  BOOL flag = FALSE;
  target.Answer("-1");
  driver.InvokeHelper(1, DISPATCH_METHOD, VT_BOOL, &flag, nullptr);
  EXPECT_TRUE(flag);

  // A failed call and a driver without an object leave empty results, never the old values.
  target.fail = true;
  // Non-empty starting values make it visible that the failed calls really overwrite their
  // results.
  text = "old";
  number = 5;
  driver.InvokeHelper(65, DISPATCH_METHOD, VT_BSTR, &text, nullptr);
  driver.InvokeHelper(51, DISPATCH_METHOD, VT_I4, &number, nullptr);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(0, number);
  COleDispatchDriver empty;
  // Any non-null pointer would do: the driver has no object to call, and the test looks at whether
  // the result slot is reset.
  LPDISPATCH object = reinterpret_cast<LPDISPATCH>(&target);
  empty.InvokeHelper(53, DISPATCH_METHOD, VT_DISPATCH, &object, nullptr);
  EXPECT_EQ(nullptr, object);
}

// The count runs 2 for first, 3 with copy, 4 with assigned, 5 for the extra AddRef, back to 4 on
// re-attaching, 3 after the detached pointer's Release, 2 after ReleaseDispatch and 1 once first
// is destroyed.
TEST(DispatchDriver, CopiesHoldReferencesOfTheirOwn) {
  RecordingDispatch target;
  target.AddRef();  // the reference the first driver takes over
  {
    COleDispatchDriver first(&target);
    EXPECT_EQ(2u, target.refs);
    COleDispatchDriver copy(first);
    EXPECT_EQ(3u, target.refs);
    COleDispatchDriver assigned;
    assigned = copy;
    EXPECT_EQ(4u, target.refs);
    // Self-assignment must leave the count alone and must not drop the object before taking it
    // again.
    assigned = assigned;
    EXPECT_EQ(4u, target.refs);
    target.AddRef();
    copy.AttachDispatch(&target);  // the same object again: its extra reference is let go
    EXPECT_EQ(4u, target.refs);
    // Detaching hands the driver's reference to the caller without releasing it, hence the
    // explicit Release below.
    LPDISPATCH detached = copy.DetachDispatch();
    EXPECT_EQ(&target, detached);
    EXPECT_EQ(nullptr, copy.m_lpDispatch);
    detached->Release();
    EXPECT_EQ(3u, target.refs);
    assigned.ReleaseDispatch();
    EXPECT_EQ(2u, target.refs);
  }
  EXPECT_EQ(1u, target.refs);
}

// A window class with a sink map chained to its base class's.
class CBaseSinkWnd : public CWnd {
 public:
  int baseEvents = 0;
  afx_msg void OnBaseEvent() { ++baseEvents; }
  DECLARE_EVENTSINK_MAP()
};
// Each entry ties a control id and an event id to a handler and its argument types. Event 9 is
// listed here and not in the derived map, so finding it from CSinkWnd proves the chain is
// followed.
BEGIN_EVENTSINK_MAP(CBaseSinkWnd, CWnd)
  ON_EVENT(CBaseSinkWnd, 1000, 9, OnBaseEvent, VTS_NONE)
END_EVENTSINK_MAP()

class CSinkWnd : public CBaseSinkWnd {
 public:
  long row = 0;
  std::string text;
  IDispatch* item = nullptr;
  BOOL flag = FALSE;
  afx_msg void OnCell(long r, LPCTSTR t) {
    row = r;
    // Copies the characters, so the text can be compared after the event call has returned.
    text = t;
  }
  afx_msg BOOL OnItem(LPDISPATCH i, BOOL f) {
    item = i;
    flag = f;
    return TRUE;
  }
  DECLARE_EVENTSINK_MAP()
};
BEGIN_EVENTSINK_MAP(CSinkWnd, CBaseSinkWnd)
  ON_EVENT(CSinkWnd, 1000, 1, OnCell, VTS_I4 VTS_BSTR)
  ON_EVENT(CSinkWnd, 1000, 2, CSinkWnd::OnItem, VTS_DISPATCH VTS_BOOL)
END_EVENTSINK_MAP()

TEST(EventSinkMap, EventsReachTheirHandlersWithConvertedArguments) {
  // The window is never created; events are routed through the C++ object's maps and need no
  // window handle.
  CSinkWnd window;
  std::u16string wide = winlayer::Utf8ToUtf16("12");
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[1].vt = VT_BSTR;  // the first argument: a number as text
  args[1].bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  args[0].vt = VT_I4;  // the second: a number where a text is wanted
  args[0].lVal = 34;
  DISPPARAMS params = {args, nullptr, 2, 0};
  EXPECT_TRUE(AfxDispatchControlEvent(&window, 1000, 1, &params));
  EXPECT_EQ(12, window.row);
  EXPECT_EQ("34", window.text);
  // The string still belongs to the test after the event call and is freed here.
  VariantClear(&args[1]);

  RecordingDispatch object;
  VARIANT itemArgs[2];
  VariantInit(&itemArgs[0]);
  VariantInit(&itemArgs[1]);
  itemArgs[1].vt = VT_DISPATCH;
  // Stored without AddRef, and so not cleared later; the object outlives the call.
  itemArgs[1].pdispVal = &object;
  itemArgs[0].vt = VT_BOOL;
  itemArgs[0].boolVal = VARIANT_TRUE;
  DISPPARAMS itemParams = {itemArgs, nullptr, 2, 0};
  EXPECT_TRUE(AfxDispatchControlEvent(&window, 1000, 2, &itemParams));
  EXPECT_EQ(&object, window.item);
  EXPECT_TRUE(window.flag);

  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_TRUE(AfxDispatchControlEvent(&window, 1000, 9, &none));  // found in the base map
  EXPECT_EQ(1, window.baseEvents);
  // The row still holds 12 from the first event, so the zero below shows that the handler ran with
  // an empty argument.
  EXPECT_TRUE(AfxDispatchControlEvent(&window, 1000, 1, &none));  // missing arguments read as empty
  EXPECT_EQ(0, window.row);
  EXPECT_FALSE(AfxDispatchControlEvent(&window, 1001, 1, &none));
  EXPECT_FALSE(AfxDispatchControlEvent(nullptr, 1000, 1, &none));
}

}  // namespace
