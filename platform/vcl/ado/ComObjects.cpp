// ADODB.Connection and ADODB.Recordset over the native objects. Only the members hosts use are
// offered; each is described by a dispatch table like any other automation interface.
#include "ado/ComObjects.h"

#include <atomic>

#include "SysUtils.hpp"
#include "WinNls.h"
#include "objbase.h"
#include "winlayer/ClassRegistry.h"
#include "winlayer/DispatchTable.h"
#include "winlayer/InprocServer.h"

// Named by the component library's link options so that the built-in classes are linked.
extern "C" int vcl_ado_com_objects;
// The value is not read here. A reference to the symbol makes the linker take this object file
// from a static library, and with it the initializer of "registered" below, which nothing else
// refers to.
int vcl_ado_com_objects = 0;

namespace ado {

// {6A1F3E20-5B0C-4F8E-9C61-2B7D90C4A101}: private, for finding the native object again.
DEFINE_GUID(IID_INativeConnection, 0x6A1F3E20, 0x5B0C, 0x4F8E, 0x9C, 0x61, 0x2B, 0x7D, 0x90, 0xC4, 0xA1, 0x01);
// {6A1F3E20-5B0C-4F8E-9C61-2B7D90C4A102}
DEFINE_GUID(IID_INativeRecordset, 0x6A1F3E20, 0x5B0C, 0x4F8E, 0x9C, 0x61, 0x2B, 0x7D, 0x90, 0xC4, 0xA1, 0x02);
// {00000550-0000-0010-8000-00AA006D2EA4}
DEFINE_GUID(IID_AdoConnectionDispatch, 0x00000550, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4);
// {00000556-0000-0010-8000-00AA006D2EA4}
DEFINE_GUID(IID_AdoRecordsetDispatch, 0x00000556, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4);

// Kept apart from the dispatch interface because it passes a C++ shared_ptr, which automation
// clients cannot use. Callers reach it through QueryInterface with the private identifier.
struct INativeConnection : public IUnknown {
  virtual std::shared_ptr<Connection> Native() = 0;
};
struct INativeRecordset : public IUnknown {
  virtual std::shared_ptr<Recordset> Native() = 0;
};

namespace {

// A null BSTR counts as an empty string by convention. The length comes from the BSTR itself, so
// embedded zero characters do not cut the text short.
std::string Narrow(BSTR text) { return text ? winlayer::Utf16ToUtf8(text, SysStringLen(text)) : ""; }

// The caller owns the returned BSTR and must free it or pass it on.
BSTR Wide(const std::string& text) {
  std::u16string wide = winlayer::Utf8ToUtf16(text);
  return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}

// Errors of the native objects become failing results; the text is not carried further.
template <class Body>
HRESULT Guarded(Body&& body) {
  // A C++ exception must not cross a COM method boundary, so everything is caught here. An output
  // that the body had not yet written stays unwritten on failure.
  try {
    body();
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// Converts into a temporary, so the argument is left unchanged; the number 12 gives "12". A value
// that cannot be converted gives an empty string, which callers cannot tell from a real one.
std::string TextOf(const VARIANT& value) {
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "";
  std::string result = Narrow(text.bstrVal);
  VariantClear(&text);
  return result;
}

// The numbers 7 to 12 in kConnectionInfo follow the order of these declarations, after the seven
// methods inherited from IUnknown and IDispatch. Keep the two in step when adding or moving a
// method.
struct IConnectionDispatch : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_ConnectionString(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ConnectionString(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Open(BSTR connectionString) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE Execute(BSTR commandText, IDispatch** recordset) = 0;
};

// The same order holds here, with the numbers 7 to 15 in kRecordsetInfo.
struct IRecordsetDispatch : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Open(VARIANT source, VARIANT activeConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BOF(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecordCount(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFirst() = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveNext() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Collect(VARIANT index, VARIANT* value) = 0;
};

using winlayer::DefaultText;
using winlayer::DispCall;
using winlayer::DispCallRet;

// The two ConnectionString entries share one id and are told apart by their invoke kind. Methods
// ending in an out pointer for their result go through DispCallRet, the others through DispCall.
const winlayer::DispInterfaceInfo kConnectionInfo = {
    IID_AdoConnectionDispatch, "Connection", "", true, 2, 8,
    {
        {0, "ConnectionString", INVOKE_PROPERTYGET, 7, VT_BSTR, {}, &DispCallRet<&IConnectionDispatch::get_ConnectionString>},
        {0, "ConnectionString", INVOKE_PROPERTYPUT, 8, VT_EMPTY, {{"Value", VT_BSTR}},
         &DispCall<&IConnectionDispatch::put_ConnectionString>},
        {1, "State", INVOKE_PROPERTYGET, 9, VT_I4, {}, &DispCallRet<&IConnectionDispatch::get_State>},
        {2, "Open", INVOKE_FUNC, 10, VT_EMPTY, {{"ConnectionString", VT_BSTR, DefaultText(u"")}},
         &DispCall<&IConnectionDispatch::Open>},
        {3, "Close", INVOKE_FUNC, 11, VT_EMPTY, {}, &DispCall<&IConnectionDispatch::Close>},
        {4, "Execute", INVOKE_FUNC, 12, VT_DISPATCH, {{"CommandText", VT_BSTR}},
         &DispCallRet<&IConnectionDispatch::Execute>},
    }};

// Collect takes its index as a VARIANT so that get_Collect can accept either a column number or a
// name.
const winlayer::DispInterfaceInfo kRecordsetInfo = {
    IID_AdoRecordsetDispatch, "Recordset", "", true, 2, 8,
    {
        {0, "Open", INVOKE_FUNC, 7, VT_EMPTY, {{"Source", VT_VARIANT}, {"ActiveConnection", VT_VARIANT}},
         &DispCall<&IRecordsetDispatch::Open>},
        {1, "Close", INVOKE_FUNC, 8, VT_EMPTY, {}, &DispCall<&IRecordsetDispatch::Close>},
        {2, "State", INVOKE_PROPERTYGET, 9, VT_I4, {}, &DispCallRet<&IRecordsetDispatch::get_State>},
        {3, "EOF", INVOKE_PROPERTYGET, 10, VT_BOOL, {}, &DispCallRet<&IRecordsetDispatch::get_EOF>},
        {4, "BOF", INVOKE_PROPERTYGET, 11, VT_BOOL, {}, &DispCallRet<&IRecordsetDispatch::get_BOF>},
        {5, "RecordCount", INVOKE_PROPERTYGET, 12, VT_I4, {}, &DispCallRet<&IRecordsetDispatch::get_RecordCount>},
        {6, "MoveFirst", INVOKE_FUNC, 13, VT_EMPTY, {}, &DispCall<&IRecordsetDispatch::MoveFirst>},
        {7, "MoveNext", INVOKE_FUNC, 14, VT_EMPTY, {}, &DispCall<&IRecordsetDispatch::MoveNext>},
        {8, "Collect", INVOKE_PROPERTYGET, 15, VT_VARIANT, {{"Index", VT_VARIANT}},
         &DispCallRet<&IRecordsetDispatch::get_Collect>},
    }};

// IUnknown, IDispatch and the native view for one dispatch interface.
template <class Intf, class NativeIntf, class NativeObject>
class AdoObject : public Intf, public NativeIntf {
 public:
  AdoObject(const winlayer::DispInterfaceInfo& info, REFIID nativeIid, std::shared_ptr<NativeObject> native)
      : info_(info), nativeIid_(nativeIid), native_(std::move(native)) {}
  // Virtual because Release deletes through this class while the object is really of a derived
  // one.
  virtual ~AdoObject() = default;

  // Both bases derive from IUnknown, so IUnknown is always answered through Intf: COM identity
  // requires the same pointer every time. The casts matter, as the two bases lie at different
  // addresses in the object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == info_.iid) {
      *object = static_cast<Intf*>(this);
    } else if (riid == nativeIid_) {
      *object = static_cast<NativeIntf*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ no longer exists after the delete, and another
    // thread may change it before then.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    return winlayer::CreateTableTypeInfo(info_, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return winlayer::DispTableGetIDsOfNames(info_, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excepInfo, UINT* argErr) override {
    // The member pointers in the table belong to Intf, so the object is passed as that base.
    return winlayer::DispTableInvoke(info_, static_cast<Intf*>(this), dispid, flags, params, result, excepInfo, argErr);
  }
  // Returns a share in the native object, which therefore survives the release of this wrapper.
  std::shared_ptr<NativeObject> Native() override { return native_; }

 protected:
  // A reference, not a copy, so the table must outlive every object; the two used here are
  // namespace constants.
  const winlayer::DispInterfaceInfo& info_;
  IID nativeIid_;
  std::shared_ptr<NativeObject> native_;
  // Starts at one: the creator owns the first reference and must release it or hand it on.
  std::atomic<ULONG> refs_{1};
};

// Keeps no connection state of its own. Opening or closing the native connection through another
// holder shows at once in get_State.
class ConnectionObject final : public AdoObject<IConnectionDispatch, INativeConnection, Connection> {
 public:
  explicit ConnectionObject(std::shared_ptr<Connection> native)
      : AdoObject(kConnectionInfo, IID_INativeConnection, std::move(native)) {}

  HRESULT STDMETHODCALLTYPE get_ConnectionString(BSTR* value) override {
    *value = Wide(native_->ConnectionString());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ConnectionString(BSTR value) override {
    return Guarded([&] { native_->SetConnectionString(Narrow(value)); });
  }
  HRESULT STDMETHODCALLTYPE get_State(LONG* value) override {
    *value = native_->IsOpen() ? adStateOpen : adStateClosed;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Open(BSTR connectionString) override {
    return Guarded([&] {
      // A null or zero-length argument keeps the string set earlier through put_ConnectionString.
      // A given string stays set even if Open then fails.
      if (SysStringLen(connectionString) > 0) native_->SetConnectionString(Narrow(connectionString));
      native_->Open();
    });
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    return Guarded([&] { native_->Close(); });
  }
  HRESULT STDMETHODCALLTYPE Execute(BSTR commandText, IDispatch** recordset) override {
    return Guarded([&] {
      auto rows = native_->Execute(Narrow(commandText), {}, native_->CommandTimeout());
      auto native = std::make_shared<Recordset>();
      // A command without a result set still gives the caller an object, wrapping a recordset to
      // which nothing was assigned. The caller receives its single reference.
      if (rows) native->Assign(std::move(*rows));
      *recordset = CreateRecordsetObject(native);
    });
  }
};

class RecordsetObject final : public AdoObject<IRecordsetDispatch, INativeRecordset, Recordset> {
 public:
  explicit RecordsetObject(std::shared_ptr<Recordset> native)
      : AdoObject(kRecordsetInfo, IID_INativeRecordset, std::move(native)) {}

  // The connection may be a connection object or a connection string, as ADO allows.
  HRESULT STDMETHODCALLTYPE Open(VARIANT source, VARIANT activeConnection) override {
    return Guarded([&] {
      // A connection object is used as it is and not opened here. Any other value is read as a
      // connection string, for which a new connection is made and opened.
      auto connection = ConnectionFromVariant(activeConnection);
      if (!connection) {
        connection = std::make_shared<Connection>();
        connection->SetConnectionString(TextOf(activeConnection));
        connection->Open();
      }
      native_->Open(TextOf(source), connection);
    });
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    return Guarded([&] { native_->Close(); });
  }
  HRESULT STDMETHODCALLTYPE get_State(LONG* value) override {
    *value = native_->IsOpen() ? adStateOpen : adStateClosed;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* value) override {
    *value = native_->Eof() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BOF(VARIANT_BOOL* value) override {
    *value = native_->Bof() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RecordCount(LONG* value) override {
    *value = native_->IsOpen() ? native_->RecordCount() : -1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFirst() override {
    return Guarded([&] { native_->MoveFirst(); });
  }
  HRESULT STDMETHODCALLTYPE MoveNext() override {
    return Guarded([&] { native_->MoveNext(); });
  }
  HRESULT STDMETHODCALLTYPE get_Collect(VARIANT index, VARIANT* value) override {
    return Guarded([&] {
      int column = -1;
      VARIANT number;
      VariantInit(&number);
      // A plain string is always taken as a name, so "2" looks for a column called 2, while the
      // number 2 or the real 2.0 selects index 2. A value that does not convert to a number falls
      // back to its text as a name.
      if (index.vt != VT_BSTR && SUCCEEDED(VariantChangeType(&number, &index, 0, VT_I4))) column = number.lVal;
      else column = native_->FindColumn(TextOf(index));
      const Value& v = native_->FieldValue(column);
      // Done after the lookup, so a failed lookup leaves the caller's variant untouched.
      VariantInit(value);
      switch (v.kind) {
        case ValueKind::Null:
          // VT_NULL, not VT_EMPTY, lets a script tell a database null from an unset variable.
          value->vt = VT_NULL;
          break;
        case ValueKind::Integer:
          // 64 bits wide, so a value such as 5000000000 is not cut to fit VT_I4.
          value->vt = VT_I8;
          value->llVal = v.integer;
          break;
        case ValueKind::Real:
          value->vt = VT_R8;
          value->dblVal = v.real;
          break;
        default:
          // The remaining kinds go out as text, with their bytes read as UTF-8. The receiver of
          // the variant owns the new string.
          value->vt = VT_BSTR;
          value->bstrVal = Wide(v.bytes);
      }
    });
  }
};

template <class T, class Object>
HRESULT CreateBuiltin(IUnknown* outer, REFIID iid, void** object) {
  // The objects answer QueryInterface for themselves and keep no outer object, so aggregation is
  // refused.
  if (outer) return CLASS_E_NOAGGREGATION;
  IDispatch* made = new (std::nothrow) Object(std::make_shared<T>());
  if (!made) return E_OUTOFMEMORY;
  HRESULT hr = made->QueryInterface(iid, object);
  // Drops the creation reference. After a successful query the count goes 1, 2, 1 and the caller
  // holds the last one; after a failed query it goes 1, 0 and the object is destroyed.
  made->Release();
  return hr;
}

// Runs during static initialization. Classes come before their ProgIDs, and && stops at the first
// failure, so a name is not registered for a class that was refused.
const bool registered = winlayer::RegisterBuiltinClass(CLSID_AdoConnection, &CreateBuiltin<Connection, ConnectionObject>) &&
                        winlayer::RegisterBuiltinClass(CLSID_AdoRecordset, &CreateBuiltin<Recordset, RecordsetObject>) &&
                        winlayer::RegisterBuiltinProgID("ADODB.Connection", CLSID_AdoConnection) &&
                        winlayer::RegisterBuiltinProgID("ADODB.Recordset", CLSID_AdoRecordset);

// Gives null for a value that holds no object and for an object that does not know the private
// identifier, such as one from another ADO implementation.
template <class NativeIntf, class NativeObject>
std::shared_ptr<NativeObject> NativeFromVariant(const VARIANT& value, REFIID iid) {
  // A variable passed by reference may arrive as a variant pointing to another, so the chain is
  // followed to the innermost value.
  const VARIANT* v = &value;
  while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  IUnknown* object = nullptr;
  // IDispatch derives from IUnknown and both pointers share the variant's storage, so punkVal
  // serves for either type. The pointer is borrowed from the variant and not released here.
  if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) object = v->punkVal;
  else if ((v->vt == (VT_BYREF | VT_DISPATCH) || v->vt == (VT_BYREF | VT_UNKNOWN)) && v->ppunkVal) object = *v->ppunkVal;
  if (!object) return nullptr;
  NativeIntf* native = nullptr;
  if (object->QueryInterface(iid, reinterpret_cast<void**>(&native)) != S_OK || !native) return nullptr;
  // The share is taken before Release gives back the reference from QueryInterface, so the native
  // object stays alive whatever happens to the wrapper.
  auto result = native->Native();
  native->Release();
  return result;
}

}  // namespace

// The caller owns the one reference. The connection must not be null, because the wrapper's
// methods use it unchecked.
IDispatch* CreateConnectionObject(std::shared_ptr<Connection> connection) {
  return new ConnectionObject(std::move(connection));
}

// Ownership and the ban on null are as for CreateConnectionObject. The recordset may still be
// closed; a script can then call Open on it.
IDispatch* CreateRecordsetObject(std::shared_ptr<Recordset> recordset) {
  return new RecordsetObject(std::move(recordset));
}

// Null is an ordinary answer, not an error: RecordsetObject::Open then treats the value as a
// connection string.
std::shared_ptr<Connection> ConnectionFromVariant(const VARIANT& value) {
  return NativeFromVariant<INativeConnection, Connection>(value, IID_INativeConnection);
}

// A connection object gives null here, since each native interface has its own identifier.
std::shared_ptr<Recordset> RecordsetFromVariant(const VARIANT& value) {
  return NativeFromVariant<INativeRecordset, Recordset>(value, IID_INativeRecordset);
}

}  // namespace ado
