/*
 * Exposes a font as an automation object with eight properties and reads such objects back into a
 * plain state structure. The object keeps no font data: a getter and a setter supplied at creation
 * reach the state, so each property write is a read, change and store of the whole state. Two
 * converters translate between state fields and variants, and keep weight and bold consistent with
 * each other.
 */
#include <memory>
#include <new>

#include "winlayer/OleFontObject.h"
#include "winlayer/ComObject.h"

namespace winlayer {
namespace {

// Drives name lookup, the dispid check and ReadOleFont. Bold has to stay ahead of Weight, because
// storing Bold overwrites the weight and the later Weight read then restores the exact value.
const struct {
  DISPID dispid;
  const char16_t* name;
} kFontProperties[] = {{DISPID_FONT_NAME, u"Name"},     {DISPID_FONT_SIZE, u"Size"},
                       {DISPID_FONT_BOLD, u"Bold"},     {DISPID_FONT_ITALIC, u"Italic"},
                       {DISPID_FONT_UNDER, u"Underline"}, {DISPID_FONT_STRIKE, u"Strikethrough"},
                       {DISPID_FONT_WEIGHT, u"Weight"}, {DISPID_FONT_CHARSET, u"Charset"}};

bool SameText(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  // The loop ends when either string does, so this is true only if both ended together: "Siz"
  // against "Size" compares 0 with 'e' and fails.
  return *a == *b;
}

// dispid must already have passed IsFontProperty, because the default branch treats an unlisted id
// as strikethrough. out is overwritten without being cleared.
void PropertyToVariant(const OleFontState& s, DISPID dispid, VARIANT* out) {
  VariantInit(out);
  switch (dispid) {
    case DISPID_FONT_NAME:
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocStringLen(s.name.c_str(), static_cast<UINT>(s.name.size()));
      break;
    case DISPID_FONT_SIZE:
      out->vt = VT_CY;
      // Both sides count ten-thousandths, so a size of 8.25 is held as 82500.
      out->cyVal.int64 = s.size;
      break;
    case DISPID_FONT_WEIGHT:
      out->vt = VT_I2;
      out->iVal = s.weight;
      break;
    case DISPID_FONT_CHARSET:
      out->vt = VT_I2;
      out->iVal = s.charset;
      break;
    default: {
      bool flag = dispid == DISPID_FONT_BOLD ? s.bold
                  : dispid == DISPID_FONT_ITALIC ? s.italic
                  : dispid == DISPID_FONT_UNDER ? s.underline
                                                : s.strikethrough;
      out->vt = VT_BOOL;
      out->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    }
  }
}

HRESULT VariantToProperty(const VARIANT& value, DISPID dispid, OleFontState* s) {
  VARIANT converted;
  VariantInit(&converted);
  VARTYPE vt = dispid == DISPID_FONT_NAME   ? VT_BSTR
               : dispid == DISPID_FONT_SIZE ? VT_CY
               : (dispid == DISPID_FONT_WEIGHT || dispid == DISPID_FONT_CHARSET) ? VT_I2
                                                                                 : VT_BOOL;
  // Converting first means that a value of the wrong type leaves the state unchanged.
  HRESULT hr = VariantChangeType(&converted, &value, 0, vt);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  switch (dispid) {
    case DISPID_FONT_NAME:
      // Uses the stored BSTR length, so embedded null characters are kept.
      s->name.assign(converted.bstrVal ? converted.bstrVal : u"", SysStringLen(converted.bstrVal));
      break;
    case DISPID_FONT_SIZE:
      s->size = converted.cyVal.int64;
      break;
    case DISPID_FONT_WEIGHT:
      s->weight = converted.iVal;
      // Weight decides bold at 700: storing 600 clears it, storing 900 sets it and keeps 900.
      s->bold = converted.iVal >= 700;
      break;
    case DISPID_FONT_CHARSET:
      s->charset = converted.iVal;
      break;
    case DISPID_FONT_BOLD:
      s->bold = converted.boolVal != VARIANT_FALSE;
      // Writing Bold replaces the weight: a weight of 900 becomes 700 when Bold is set to true,
      // and 400 when it is set to false.
      s->weight = s->bold ? 700 : 400;
      break;
    case DISPID_FONT_ITALIC:
      s->italic = converted.boolVal != VARIANT_FALSE;
      break;
    case DISPID_FONT_UNDER:
      s->underline = converted.boolVal != VARIANT_FALSE;
      break;
    default:
      s->strikethrough = converted.boolVal != VARIANT_FALSE;
  }
  VariantClear(&converted);
  return S_OK;
}

bool IsFontProperty(DISPID dispid) {
  for (const auto& p : kFontProperties) {
    if (p.dispid == dispid) return true;
  }
  return false;
}

class OleFont final : public RefCountedObject<IFontDisp> {
 public:
  OleFont(OleFontGetter get, OleFontSetter set) : get_(std::move(get)), set_(std::move(set)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return QueryAmong(riid, object, IID_IDispatch, IID_IFontDisp);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // The properties have no named parameters, so a request for more than one name reports
    // DISP_E_UNKNOWNNAME even when the first name is found and its id filled in.
    HRESULT hr = count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (const auto& p : kFontProperties) {
      if (SameText(p.name, names[0] ? names[0] : u"")) {
        ids[0] = p.dispid;
        return hr;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (!IsFontProperty(dispid)) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      // Works on a copy, and the setter runs only after conversion succeeds, so a bad value never
      // reaches it.
      OleFontState state = get_();
      HRESULT hr = VariantToProperty(params->rgvarg[0], dispid, &state);
      if (FAILED(hr)) return hr;
      set_(state);
      return S_OK;
    }
    // Calls without a put flag are treated as reads, whatever other flags they carry. A null
    // params is accepted here as "no arguments".
    if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (result) PropertyToVariant(get_(), dispid, result);
    return S_OK;
  }

 private:
  OleFontGetter get_;
  OleFontSetter set_;
};

}  // namespace

IFontDisp* CreateOleFontObject(OleFontGetter get, OleFontSetter set) {
  return new (std::nothrow) OleFont(std::move(get), std::move(set));
}

// All or nothing: the properties are gathered in a local state, and the caller's state is written
// only once each of them has been read and converted.
bool ReadOleFont(IDispatch* font, OleFontState* state) {
  if (!font || !state) return false;
  OleFontState read;
  for (const auto& p : kFontProperties) {
    VARIANT value;
    VariantInit(&value);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (FAILED(font->Invoke(p.dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                            nullptr)))
      return false;
    HRESULT hr = VariantToProperty(value, p.dispid, &read);
    VariantClear(&value);
    if (FAILED(hr)) return false;
  }
  // Weight and Bold were both read; the explicit weight wins.
  *state = read;
  return true;
}

}  // namespace winlayer

HRESULT OleCreateFontIndirect(FONTDESC* desc, REFIID riid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Shared by both lambdas below, so the state lives as long as the font object that holds them. A
  // null desc leaves it at its defaults.
  auto state = std::make_shared<winlayer::OleFontState>();
  if (desc) {
    if (desc->lpstrName) state->name = desc->lpstrName;
    state->size = desc->cySize.int64;
    state->weight = desc->sWeight;
    state->bold = desc->sWeight >= 700;
    state->charset = desc->sCharset;
    state->italic = desc->fItalic != FALSE;
    state->underline = desc->fUnderline != FALSE;
    state->strikethrough = desc->fStrikethrough != FALSE;
  }
  IFontDisp* font = winlayer::CreateOleFontObject([state] { return *state; },
                                                  [state](const winlayer::OleFontState& s) { *state = s; });
  if (!font) return E_OUTOFMEMORY;
  HRESULT hr = font->QueryInterface(riid, object);
  // Drops the creation reference. After a successful query the caller's reference keeps the font
  // alive; after a failed one this destroys it.
  font->Release();
  return hr;
}
