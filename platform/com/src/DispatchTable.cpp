/*
 * Serves late-bound calls on an interface described by a table of members. A name is turned into a
 * dispid, then a call picks the member by dispid and flags, builds an argument array in declared
 * order and type, and hands it to the member's thunk. The same table is presented as an ITypeInfo,
 * whose lookup and invocation go through the same two table functions. Converted arguments belong
 * to a holder that releases them when the call ends.
 */
#include "winlayer/DispatchTable.h"

#include <cstring>
#include <new>
#include <string>

#include "WinNls.h"
#include "winlayer/ComObject.h"

namespace winlayer {
namespace {

// Folds ASCII letters only; other characters must match byte for byte in UTF-8. The size check
// keeps the loop inside both strings.
bool SameName(const char* ascii, const OLECHAR* wide) {
  std::string name = Utf16ToUtf8(std::u16string(wide ? wide : u""));
  if (name.size() != std::strlen(ascii)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(name[i]) != lower(ascii[i])) return false;
  }
  return true;
}

BSTR ToBstr(const char* text) {
  std::u16string wide = Utf8ToUtf16(text ? text : "");
  return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}

const DispMember* FindMember(const DispInterfaceInfo& info, DISPID dispid, INVOKEKIND kind) {
  for (const auto& member : info.members) {
    if (member.dispid == dispid && member.kind == kind) return &member;
  }
  return nullptr;
}

// The member a call reaches: scripting hosts read properties with METHOD|PROPERTYGET and call
// parameterless methods as property reads, so both ways are accepted.
const DispMember* PickMember(const DispInterfaceInfo& info, DISPID dispid, WORD flags) {
  const DispMember* found = nullptr;
  if (flags & DISPATCH_PROPERTYPUTREF) {
    found = FindMember(info, dispid, INVOKE_PROPERTYPUTREF);
    if (!found) found = FindMember(info, dispid, INVOKE_PROPERTYPUT);
    return found;
  }
  if (flags & DISPATCH_PROPERTYPUT) {
    found = FindMember(info, dispid, INVOKE_PROPERTYPUT);
    if (!found) found = FindMember(info, dispid, INVOKE_PROPERTYPUTREF);
    return found;
  }
  // METHOD|PROPERTYGET finds a method first and a getter only if there is none. PROPERTYGET alone
  // reverses that: the getter is tried first and the method is the fallback.
  if (flags & DISPATCH_METHOD) found = FindMember(info, dispid, INVOKE_FUNC);
  if (!found && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) found = FindMember(info, dispid, INVOKE_PROPERTYGET);
  if (!found && (flags & DISPATCH_PROPERTYGET)) found = FindMember(info, dispid, INVOKE_FUNC);
  return found;
}

bool IsMissing(const VARIANT* arg) {
  return !arg || (arg->vt == VT_ERROR && arg->scode == DISP_E_PARAMNOTFOUND);
}

// Stands in for an omitted argument. Without a declared default only a VT_VARIANT parameter may be
// left out, and it receives the missing marker so that the callee can notice the omission.
HRESULT MakeDefault(const DispParam& param, VARIANT* out) {
  VariantInit(out);
  if (!param.defaultValue.present) {
    if (param.vt != VT_VARIANT) return DISP_E_PARAMNOTOPTIONAL;
    out->vt = VT_ERROR;
    out->scode = DISP_E_PARAMNOTFOUND;
    return S_OK;
  }
  // A text default for another type is converted in place: "5" for a VT_I4 parameter ends as 5.
  // This works because VariantChangeTypeEx builds the new value before clearing its destination.
  if (param.defaultValue.text || param.vt == VT_BSTR) {
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocString(param.defaultValue.text ? param.defaultValue.text : u"");
    if (param.vt == VT_BSTR || param.vt == VT_VARIANT) return S_OK;
    return VariantChangeType(out, out, 0, param.vt);
  }
  out->vt = VT_I4;
  out->lVal = param.defaultValue.number;
  if (param.vt == VT_VARIANT || param.vt == VT_I4) return S_OK;
  return VariantChangeType(out, out, 0, param.vt);
}

// Gives out a reference of its own, so the caller may release object afterwards. A null object
// succeeds with a null pointer of the requested type. Since vt is set first, clearing out after a
// failed query relies on the pointer being null.
HRESULT QueryInto(IUnknown* object, REFIID iid, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  out->vt = vt;
  if (!object) return S_OK;
  return object->QueryInterface(iid, reinterpret_cast<void**>(&out->punkVal)) == S_OK ? S_OK : DISP_E_TYPEMISMATCH;
}

// The argument in the declared type, owned by out.
HRESULT Coerce(const VARIANT& arg, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  if (vt & VT_BYREF) {
    // No conversion is possible here because the callee writes into the caller's variable: a
    // VT_BYREF|VT_I4 parameter accepts exactly that type.
    if (arg.vt != vt) return DISP_E_TYPEMISMATCH;
    *out = arg;  // a pointer into the caller's storage; clearing a by-reference variant frees nothing
    return S_OK;
  }
  VARIANT value;
  VariantInit(&value);
  // Follows a by-reference argument and takes a separate copy, which each path below must either
  // hand to out or clear.
  HRESULT hr = VariantCopyInd(&value, &arg);
  if (FAILED(hr)) return hr;
  if (vt == VT_VARIANT) {
    *out = value;
    return S_OK;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    bool object = value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN;
    // Empty and null count as "no object" and become a null interface pointer; numbers and strings
    // are refused.
    if (!object && value.vt != VT_EMPTY && value.vt != VT_NULL) {
      VariantClear(&value);
      return DISP_E_TYPEMISMATCH;
    }
    hr = QueryInto(object ? value.punkVal : nullptr, vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, vt, out);
    VariantClear(&value);
    return hr;
  }
  hr = VariantChangeType(out, &value, 0, vt);
  VariantClear(&value);
  return hr;
}

// Owns the converted arguments of one call. Each slot starts as VT_EMPTY, so the destructor can
// clear the array even when conversion stopped halfway.
class Arguments {
 public:
  explicit Arguments(size_t count) : values_(count) {
    for (auto& v : values_) VariantInit(&v);
  }
  ~Arguments() {
    for (auto& v : values_) VariantClear(&v);
  }
  VARIANT* data() { return values_.data(); }
  VARIANT& operator[](size_t i) { return values_[i]; }

 private:
  std::vector<VARIANT> values_;
};

}  // namespace

// names[0] is the member, the rest are its parameters. A parameter's id is its declared index, the
// number DispTableInvoke later looks for among named arguments: for f(a, b), "b" gets 1. Each id
// is written even when some name is unknown.
HRESULT DispTableGetIDsOfNames(const DispInterfaceInfo& info, LPOLESTR* names, UINT count, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  const DispMember* member = nullptr;
  for (const auto& candidate : info.members) {
    if (SameName(candidate.name, names[0])) {
      member = &candidate;
      break;
    }
  }
  HRESULT hr = S_OK;
  ids[0] = member ? member->dispid : DISPID_UNKNOWN;
  if (!member) hr = DISP_E_UNKNOWNNAME;
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (!member) continue;
    for (size_t p = 0; p < member->params.size(); ++p) {
      if (SameName(member->params[p].name, names[i])) ids[i] = static_cast<DISPID>(p);
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

// A null params means a call without arguments. Until the arguments are all converted, failures
// return with result untouched.
HRESULT DispTableInvoke(const DispInterfaceInfo& info, void* self, DISPID dispid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, UINT* argErr) {
  const DispMember* member = PickMember(info, dispid, flags);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  // Must come before the subtraction below, which is unsigned and would wrap.
  if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
  bool put = member->kind == INVOKE_PROPERTYPUT || member->kind == INVOKE_PROPERTYPUTREF;
  size_t declared = member->params.size();
  size_t positional = params->cArgs - params->cNamedArgs;
  if (positional > declared) return DISP_E_BADPARAMCOUNT;

  Arguments args(declared);
  for (size_t i = 0; i < declared; ++i) {
    const VARIANT* source = nullptr;
    UINT sourceIndex = 0;
    // A property's new value is the last declared parameter and travels under DISPID_PROPERTYPUT
    // instead of its index, so it is looked up only among the named arguments.
    DISPID wanted = (put && i == declared - 1) ? DISPID_PROPERTYPUT : static_cast<DISPID>(i);
    // rgvarg runs from last to first, with named arguments at the front. For three arguments, one
    // of them named, positional is 2: parameter 0 comes from rgvarg[2], parameter 1 from
    // rgvarg[1], and parameter 2 is searched for among the named ones, here rgvarg[0].
    if (!(put && i == declared - 1) && i < positional) {
      sourceIndex = static_cast<UINT>(params->cArgs - 1 - i);
      source = &params->rgvarg[sourceIndex];
    } else {
      for (UINT n = 0; n < params->cNamedArgs; ++n) {
        if (params->rgdispidNamedArgs[n] == wanted) {
          sourceIndex = n;
          source = &params->rgvarg[n];
        }
      }
    }
    const DispParam& param = member->params[i];
    HRESULT hr = IsMissing(source) ? MakeDefault(param, &args[i]) : Coerce(*source, param.vt, &args[i]);
    if (FAILED(hr)) {
      // argErr receives the position in rgvarg, not the parameter number, and only if something
      // was passed there. Conversion failures such as overflow are reported as a type mismatch.
      if (argErr && source) *argErr = sourceIndex;
      return hr == DISP_E_PARAMNOTOPTIONAL ? hr : DISP_E_TYPEMISMATCH;
    }
  }
  // Initialised without being cleared, so the caller must not pass a variant that still owns
  // something. A member with no result leaves it VT_EMPTY.
  if (result) VariantInit(result);
  return member->thunk(self, args.data(), member->resultVt, member->resultVt == VT_EMPTY ? nullptr : result);
}

// Takes args in declaration order and reverses them, as DISPPARAMS expects the last argument
// first. The reversed vector holds shallow copies that are not cleared here, so ownership stays
// with the caller.
HRESULT InvokeDispatchMethod(IDispatch* sink, DISPID dispid, std::vector<VARIANT>& args) {
  if (!sink) return E_POINTER;
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

namespace {

// Read-only type description of one table. Descriptors are allocated per request and must come
// back through the matching Release method.
class TableTypeInfo final : public RefCountedObject<ITypeInfo> {
 public:
  explicit TableTypeInfo(const DispInterfaceInfo& info) : info_(info) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return QueryAmong(riid, object, IID_ITypeInfo);
  }

  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attr) override {
    if (!attr) return E_INVALIDARG;
    auto* a = new (std::nothrow) TYPEATTR{};
    if (!a) return E_OUTOFMEMORY;
    a->guid = info_.iid;
    a->lcid = 0x409;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->typekind = TKIND_DISPATCH;
    a->cFuncs = static_cast<WORD>(info_.members.size());
    a->cImplTypes = 1;
    a->cbSizeVft = static_cast<WORD>(7 * sizeof(void*));
    a->cbAlignment = sizeof(void*);
    a->wTypeFlags = TYPEFLAG_FDISPATCHABLE | (info_.dual ? TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION : 0);
    a->wMajorVerNum = info_.majorVersion;
    a->wMinorVerNum = info_.minorVersion;
    *attr = a;
    return S_OK;
  }
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** desc) override {
    if (!desc) return E_INVALIDARG;
    if (index >= info_.members.size()) return TYPE_E_ELEMENTNOTFOUND_CODE;
    const DispMember& member = info_.members[index];
    auto* f = new (std::nothrow) FUNCDESC{};
    if (!f) return E_OUTOFMEMORY;
    f->memid = member.dispid;
    f->funckind = FUNC_DISPATCH;
    f->invkind = member.kind;
    f->callconv = CC_STDCALL;
    f->cParams = static_cast<SHORT>(member.params.size());
    // Turns a vtable slot into a byte offset: slot 9 gives 72 with 8-byte pointers. A negative
    // slot is written as 0.
    f->oVft = static_cast<SHORT>(member.slot < 0 ? 0 : member.slot * sizeof(void*));
    f->elemdescFunc.tdesc.vt = member.resultVt == VT_EMPTY ? static_cast<VARTYPE>(VT_VOID) : member.resultVt;
    if (!member.params.empty()) {
      // Value-initialised so that pparamdescex stays null for parameters without a default;
      // ReleaseFuncDesc uses that to decide what to free.
      f->lprgelemdescParam = new ELEMDESC[member.params.size()]{};
      for (size_t i = 0; i < member.params.size(); ++i) {
        const DispParam& param = member.params[i];
        ELEMDESC& e = f->lprgelemdescParam[i];
        e.tdesc.vt = param.vt;
        e.paramdesc.wParamFlags = (param.vt & VT_BYREF) ? PARAMFLAG_FIN | PARAMFLAG_FOUT : PARAMFLAG_FIN;
        if (param.defaultValue.present) {
          e.paramdesc.wParamFlags |= PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT;
          e.paramdesc.pparamdescex = new PARAMDESCEX{};
          e.paramdesc.pparamdescex->cBytes = sizeof(PARAMDESCEX);
          MakeDefault(param, &e.paramdesc.pparamdescex->varDefaultValue);
        }
      }
    }
    *desc = f;
    return S_OK;
  }
  // Frees from the inside out. cParams bounds the loop, so callers must leave it as GetFuncDesc
  // set it.
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* desc) override {
    if (!desc) return;
    for (SHORT i = 0; i < desc->cParams && desc->lprgelemdescParam; ++i) {
      if (auto* ex = desc->lprgelemdescParam[i].paramdesc.pparamdescex) {
        VariantClear(&ex->varDefaultValue);
        delete ex;
      }
    }
    delete[] desc->lprgelemdescParam;
    delete desc;
  }

  // Writes the member name, then parameter names while there is room: with maxNames 2, a member
  // with three parameters yields its name and the first parameter. The caller frees the strings.
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    for (const auto& member : info_.members) {
      if (member.dispid != memid) continue;
      if (maxNames > 0) names[(*count)++] = ToBstr(member.name);
      for (const auto& param : member.params) {
        if (*count < maxNames) names[(*count)++] = ToBstr(param.name);
      }
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND_CODE;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    return DispTableGetIDsOfNames(info_, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excepInfo, UINT* argErr) override {
    return DispTableInvoke(info_, instance, memid, flags, params, result, excepInfo, argErr);
  }

  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                                             BSTR* helpFile) override {
    const char* foundName = nullptr;
    const char* foundHelp = nullptr;
    if (memid == MEMBERID_NIL) {
      foundName = info_.name;
      foundHelp = info_.help;
    } else {
      for (const auto& member : info_.members) {
        if (member.dispid == memid) {
          foundName = member.name;
          foundHelp = member.help;
          break;
        }
      }
    }
    if (!foundName) return TYPE_E_ELEMENTNOTFOUND_CODE;
    if (name) *name = ToBstr(foundName);
    if (doc) *doc = ToBstr(foundHelp);
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib**, UINT*) override { return E_NOTIMPL; }
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

 private:
  static constexpr HRESULT TYPE_E_ELEMENTNOTFOUND_CODE = static_cast<HRESULT>(0x8002802BL);
  // A reference, not a copy: the table has to outlive this object.
  const DispInterfaceInfo& info_;
};

}  // namespace

HRESULT CreateTableTypeInfo(const DispInterfaceInfo& info, ITypeInfo** typeInfo) {
  if (!typeInfo) return E_POINTER;
  *typeInfo = new (std::nothrow) TableTypeInfo(info);
  return *typeInfo ? S_OK : E_OUTOFMEMORY;
}

}  // namespace winlayer
