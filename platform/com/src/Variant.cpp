/*
 * Implements the automation variant functions: initialising, clearing, copying and converting
 * between scalar types. A by-reference source is first resolved to a borrowed by-value view, which
 * is then copied or converted into a separate result. Numbers pass through long double, and text
 * through parsers and formatters that do not consult the locale argument. Copies and conversions
 * that may alias their destination build the new value before clearing the old one.
 */
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "WinNls.h"
#include "oleauto.h"

namespace {

constexpr long double kCurrencyScale = 10000.0L;
// DATE covers the years 100 to 9999.
constexpr double kMinDate = -657434.0;
// Day 2958465 is 31 December 9999, and .99999 still admits its last second, 86399 / 86400 =
// 0.999988.
constexpr double kMaxDate = 2958465.99999;

// The types the copy and convert functions accept by value. Anything carrying the VT_ARRAY flag
// falls to the default and is refused.
bool IsScalarType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

// The interface pointers of a variant: IDispatch derives from IUnknown alone, so the two share
// their address and the dispatch pointer can be counted through IUnknown.
IUnknown* InterfaceOf(const VARIANT& v) { return v.punkVal; }

// Arrays belong to the array part of the layer, which is not built; they are refused.
HRESULT CheckType(VARTYPE vt) {
  // VT_VARIANT is valid only behind a reference. VT_BYREF|VT_EMPTY passes here too, but
  // Dereference has no case for it and refuses it.
  if (vt & VT_BYREF) {
    VARTYPE base = vt & ~VT_BYREF;
    if (base == VT_VARIANT || IsScalarType(base)) return S_OK;
    return DISP_E_BADVARTYPE;
  }
  return IsScalarType(vt) ? S_OK : DISP_E_BADVARTYPE;
}

// Makes an owned copy: strings are duplicated and interfaces gain a reference, while a
// by-reference variant copies just the pointer. dest is overwritten without being released, and
// stays untouched if allocation fails.
HRESULT CopyValue(VARIANT* dest, const VARIANT& source) {
  VARIANT copy = source;
  if (!(source.vt & VT_BYREF)) {
    if (source.vt == VT_BSTR && source.bstrVal) {
      // Copying by byte length preserves embedded nulls and strings with an odd number of bytes.
      copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source.bstrVal), SysStringByteLen(source.bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN) && InterfaceOf(source)) {
      InterfaceOf(source)->AddRef();
    }
  }
  *dest = copy;
  return S_OK;
}

// The value a by-reference variant points to, as a by-value variant sharing its resources.
HRESULT Dereference(const VARIANT& source, VARIANT* value) {
  // The result only borrows its string or interface, so callers must not clear it.
  VARTYPE base = source.vt & ~VT_BYREF;
  if (!source.byref) return E_INVALIDARG;
  if (base == VT_VARIANT) {
    // One level of indirection is followed; a variant that points to another by-reference variant
    // is refused.
    if (source.pvarVal->vt & VT_BYREF) return E_INVALIDARG;
    *value = *source.pvarVal;
    return S_OK;
  }
  VariantInit(value);
  value->vt = base;
  switch (base) {
    case VT_I1: value->cVal = *source.pcVal; break;
    case VT_UI1: value->bVal = *source.pbVal; break;
    case VT_I2: value->iVal = *source.piVal; break;
    case VT_UI2: value->uiVal = *source.puiVal; break;
    case VT_I4: value->lVal = *source.plVal; break;
    case VT_UI4: value->ulVal = *source.pulVal; break;
    case VT_I8: value->llVal = *source.pllVal; break;
    case VT_UI8: value->ullVal = *source.pullVal; break;
    case VT_INT: value->intVal = *source.pintVal; break;
    case VT_UINT: value->uintVal = *source.puintVal; break;
    case VT_R4: value->fltVal = *source.pfltVal; break;
    case VT_R8: value->dblVal = *source.pdblVal; break;
    case VT_CY: value->cyVal = *source.pcyVal; break;
    case VT_DATE: value->date = *source.pdate; break;
    case VT_BOOL: value->boolVal = *source.pboolVal; break;
    case VT_ERROR: value->scode = *source.pscode; break;
    case VT_BSTR: value->bstrVal = *source.pbstrVal; break;
    case VT_UNKNOWN: value->punkVal = *source.ppunkVal; break;
    case VT_DISPATCH: value->pdispVal = *source.ppdispVal; break;
    default: return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

bool IsNumericType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8:
    case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL:
      return true;
    default:
      return false;
  }
}

// long double holds every 64-bit integer exactly, so one intermediate serves all numbers.
long double NumberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    case VT_I8: return v.llVal;
    case VT_UI8: return v.ullVal;
    case VT_INT: return v.intVal;
    case VT_UINT: return v.uintVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    // Currency is stored in ten-thousandths: 82500 reads as 8.25.
    case VT_CY: return v.cyVal.int64 / kCurrencyScale;
    case VT_DATE: return v.date;
    // Automation's true is -1, so a true boolean converts to the number -1.
    case VT_BOOL: return v.boolVal ? -1 : 0;
    default: return 0;
  }
}

// Halves go to the even neighbour, as automation's conversions round.
long double RoundHalfEven(long double x) { return std::nearbyintl(x); }

template <typename T>
bool ToInteger(long double x, T* out) {
  if (std::isnan(x)) return false;
  long double r = RoundHalfEven(x);
  if (r < static_cast<long double>(std::numeric_limits<T>::min()) ||
      r > static_cast<long double>(std::numeric_limits<T>::max()))
    return false;
  *out = static_cast<T>(r);
  return true;
}

HRESULT NumberToVariant(long double x, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  out->vt = vt;
  bool ok = true;
  switch (vt) {
    case VT_I1: ok = ToInteger(x, &out->cVal); break;
    case VT_UI1: ok = ToInteger(x, &out->bVal); break;
    case VT_I2: ok = ToInteger(x, &out->iVal); break;
    case VT_UI2: ok = ToInteger(x, &out->uiVal); break;
    case VT_I4: ok = ToInteger(x, &out->lVal); break;
    case VT_UI4: ok = ToInteger(x, &out->ulVal); break;
    case VT_I8: ok = ToInteger(x, &out->llVal); break;
    case VT_UI8: ok = ToInteger(x, &out->ullVal); break;
    case VT_INT: ok = ToInteger(x, &out->intVal); break;
    case VT_UINT: ok = ToInteger(x, &out->uintVal); break;
    case VT_R4:
      // Written as a negated comparison so that NaN is kept while infinity and values too large
      // for the type overflow.
      ok = !(std::fabs(x) > std::numeric_limits<float>::max());
      out->fltVal = static_cast<float>(x);
      break;
    case VT_R8:
      ok = !(std::fabs(x) > std::numeric_limits<double>::max());
      out->dblVal = static_cast<double>(x);
      break;
    // Scaled before rounding, which keeps four decimals: 1.23456 becomes 12345.6, then 12346, that
    // is 1.2346.
    case VT_CY: ok = ToInteger(x * kCurrencyScale, &out->cyVal.int64); break;
    case VT_DATE:
      ok = x >= kMinDate && x <= kMaxDate;
      out->date = static_cast<double>(x);
      break;
    case VT_BOOL: out->boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  // After an overflow out holds a type but owns nothing, so the caller can simply drop it.
  return ok ? S_OK : DISP_E_OVERFLOW;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool ParseNumber(const std::string& text, long double* out) {
  std::string t = Trim(text);
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  double value = 0;
  auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be used up: "12abc" stops early and is refused.
  if (error != std::errc() || end != t.data() + t.size()) return false;
  *out = value;
  return true;
}

// Days from 1 January 1970 to a civil date (proleptic Gregorian calendar).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  // Counts years from March, so January and February belong to the previous year and the leap day
  // comes last. 1 January 1970 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Subtracting 399 first makes the truncating division round down for negative years.
  long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, long* y, unsigned* m, unsigned* d) {
  // The inverse of DaysFromCivil. Day 0 becomes 719468, giving era 4, doe 135080, yoe 369 and doy
  // 306.
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are numbered from March as 0, so 10 and 11 are January and February, and the year goes
  // up by one for them. For doy 306 this gives month 10, hence 1 January 1970.
  unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long>(yoe) + era * 400 + (*m <= 2);
}

const long kDateEpoch = DaysFromCivil(1899, 12, 30);

// The day part counts from 30 December 1899; below it the fraction still counts forwards.
std::string FormatDate(double date) {
  // The time comes from the absolute fraction, so -1.25 is day -1 at 6:00, printed as "1899/12/29
  // 6:00:00".
  double whole = std::trunc(date);
  long seconds = std::lround(std::fabs(date - whole) * 86400.0);
  long day = static_cast<long>(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    day += date < 0 ? -1 : 1;
  }
  char text[64];
  std::string out;
  // Day 0 with a time prints the time alone: 0.5 gives "12:00:00". Exactly 0 still prints its
  // date, so the result is not left empty.
  if (day != 0 || seconds == 0) {
    long y;
    unsigned m, d;
    CivilFromDays(kDateEpoch + day, &y, &m, &d);
    std::snprintf(text, sizeof(text), "%ld/%u/%u", y, m, d);
    out = text;
  }
  if (seconds != 0) {
    std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

// Reads "Y/M/D", "Y-M-D", either followed by " H:M[:S]", or "H:M[:S]" alone.
bool ParseDate(const std::string& text, double* out) {
  std::string t = Trim(text);
  long parts[6] = {0, 0, 0, 0, 0, 0};
  char s1 = 0, s2 = 0;
  int used = 0;
  bool hasDate = false, hasTime = false;
  const char* p = t.c_str();
  // The %n is not counted, so 5 means three numbers and two separators. "12:30:15" also yields 5,
  // but the separator test rejects it as a date and the time scan below starts from the beginning.
  if (std::sscanf(p, "%ld%c%ld%c%ld%n", &parts[0], &s1, &parts[1], &s2, &parts[2], &used) == 5 &&
      s1 == s2 && (s1 == '/' || s1 == '-')) {
    hasDate = true;
    p += used;
    while (*p == ' ') ++p;
  }
  if (*p) {
    used = 0;
    // used is set after the minutes and again after the seconds, so the check below accepts
    // "12:30" and "12:30:15" but refuses trailing text, as in "12:30:".
    int n = std::sscanf(p, "%ld:%ld%n:%ld%n", &parts[3], &parts[4], &used, &parts[5], &used);
    if (n < 2 || p[used] != '\0') return false;
    hasTime = true;
  }
  if (!hasDate && !hasTime) return false;
  if (hasDate && (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || parts[0] < 100 || parts[0] > 9999))
    return false;
  if (parts[3] < 0 || parts[3] > 23 || parts[4] < 0 || parts[4] > 59 || parts[5] < 0 || parts[5] > 59) return false;
  double day = hasDate ? static_cast<double>(DaysFromCivil(parts[0], parts[1], parts[2]) - kDateEpoch) : 0.0;
  double fraction = (parts[3] * 3600 + parts[4] * 60 + parts[5]) / 86400.0;
  *out = day < 0 ? day - fraction : day + fraction;
  return true;
}

std::string FormatFloating(double value, int precision) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, precision);
  std::string out(text, result.ptr);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

std::string FormatCurrency(LONGLONG value) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic gives the lowest LONGLONG a magnitude too, where signed
  // negation would overflow.
  unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
  std::string out = std::to_string(magnitude / 10000);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  // -12500 gives whole part 1 and fraction 2500, so ".2500" is trimmed to ".25" and the result is
  // "-1.25". A nonzero fraction guarantees that the trimming stops at a digit.
  if (fraction) {
    char digits[8];
    std::snprintf(digits, sizeof(digits), ".%04u", fraction);
    std::string f = digits;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return negative ? "-" + out : out;
}

std::string NumberText(const VARIANT& v, USHORT flags) {
  switch (v.vt) {
    // Seven digits hide the noise of widening a float: 0.1f prints as 0.1, where fifteen digits
    // would show 0.100000001490116.
    case VT_R4: return FormatFloating(v.fltVal, 7);
    case VT_R8: return FormatFloating(v.dblVal, 15);
    case VT_CY: return FormatCurrency(v.cyVal.int64);
    case VT_DATE: return FormatDate(v.date);
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) return v.boolVal ? "True" : "False";
      return v.boolVal ? "-1" : "0";
    // Handled apart because values above the signed 64-bit maximum would not survive the cast in
    // the default branch.
    case VT_UI8: return std::to_string(v.ullVal);
    default: return std::to_string(static_cast<long long>(NumberOf(v)));
  }
}

HRESULT TextToVariant(const std::string& text, VARIANT* out) {
  VariantInit(out);
  std::u16string wide = winlayer::Utf8ToUtf16(text);
  out->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!out->bstrVal) return E_OUTOFMEMORY;
  // The type is set only after allocation succeeds, so a failure leaves out as VT_EMPTY.
  out->vt = VT_BSTR;
  return S_OK;
}

HRESULT TextToTarget(BSTR text, VARTYPE vt, VARIANT* out) {
  std::string narrow = winlayer::Utf16ToUtf8(text ? text : u"", SysStringLen(text));
  long double number = 0;
  // The words true and false are tried first; other text has to be a number, so "2" also converts
  // to true.
  if (vt == VT_BOOL) {
    std::string t = Trim(narrow);
    if (EqualsIgnoringCase(t, "true") || EqualsIgnoringCase(t, "false")) {
      VariantInit(out);
      out->vt = VT_BOOL;
      out->boolVal = EqualsIgnoringCase(t, "true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  if (vt == VT_DATE) {
    double date = 0;
    if (!ParseDate(narrow, &date)) return DISP_E_TYPEMISMATCH;
    return NumberToVariant(date, VT_DATE, out);
  }
  if (!ParseNumber(narrow, &number)) return DISP_E_TYPEMISMATCH;
  return NumberToVariant(number, vt, out);
}

// value must already be dereferenced. The order of the tests matters: equal types are copied
// first, then the types without a numeric value are settled, so the last lines deal with numbers
// only. On failure out owns nothing and needs no clearing.
HRESULT Convert(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT* out) {
  VARTYPE from = value.vt;
  if (from == vt) return CopyValue(out, value);
  if (vt == VT_EMPTY || vt == VT_NULL) {
    VariantInit(out);
    out->vt = vt;
    // Only an empty variant can turn into null.
    return from == VT_EMPTY ? S_OK : DISP_E_TYPEMISMATCH;
  }
  if (from == VT_NULL || from == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (from == VT_EMPTY) {
    if (vt == VT_BSTR) return TextToVariant("", out);
    if (IsNumericType(vt)) return NumberToVariant(0, vt, out);
    return DISP_E_TYPEMISMATCH;
  }
  if (from == VT_DISPATCH || from == VT_UNKNOWN) {
    // Reading an object's value property needs the dispatch part; only the IUnknown view is here.
    if (vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    VariantInit(out);
    out->vt = VT_UNKNOWN;
    if (!InterfaceOf(value)) return S_OK;
    return InterfaceOf(value)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&out->punkVal));
  }
  if (from == VT_BSTR) {
    if (!IsNumericType(vt)) return DISP_E_TYPEMISMATCH;
    return TextToTarget(value.bstrVal, vt, out);
  }
  if (!IsNumericType(from)) return DISP_E_BADVARTYPE;
  if (vt == VT_BSTR) return TextToVariant(NumberText(value, flags), out);
  if (!IsNumericType(vt)) return DISP_E_TYPEMISMATCH;
  return NumberToVariant(NumberOf(value), vt, out);
}

}  // namespace

// Overwrites without releasing, so it is meant for fresh storage; a variant that owns a string or
// interface needs VariantClear.
void VariantInit(VARIANTARG* variant) {
  if (!variant) return;
  std::memset(variant, 0, sizeof(*variant));
  variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* variant) {
  if (!variant) return E_INVALIDARG;
  HRESULT hr = CheckType(variant->vt);
  if (FAILED(hr)) return hr;
  // A by-reference type matches neither branch because its flag is part of vt, so the caller's
  // storage is left alone.
  if (variant->vt == VT_BSTR) {
    SysFreeString(variant->bstrVal);
  } else if ((variant->vt == VT_DISPATCH || variant->vt == VT_UNKNOWN) && InterfaceOf(*variant)) {
    InterfaceOf(*variant)->Release();
  }
  variant->vt = VT_EMPTY;
  variant->llVal = 0;
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  // Copying onto itself has to stop here, because clearing dest would destroy the source.
  if (dest == source) return S_OK;
  HRESULT hr = CheckType(source->vt);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  return CopyValue(dest, *source);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  HRESULT hr = CheckType(source->vt);
  if (FAILED(hr)) return hr;
  if (dest == source && !(source->vt & VT_BYREF)) return S_OK;
  VARIANT value;
  if (source->vt & VT_BYREF) {
    hr = Dereference(*source, &value);
    if (FAILED(hr)) return hr;
  } else {
    value = *source;
  }
  VARIANT copy;
  // The copy is made before dest is cleared, since a by-reference source may point into what dest
  // owns.
  hr = CopyValue(&copy, value);
  if (FAILED(hr)) return hr;
  // When both are the same variant it holds a reference, which owns nothing, so it can be
  // overwritten directly.
  if (dest != source) {
    hr = VariantClear(dest);
    if (FAILED(hr)) {
      VariantClear(&copy);
      return hr;
    }
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID, USHORT flags, VARTYPE vt) {
  if (!dest || !source) return E_INVALIDARG;
  if (vt & (VT_BYREF | VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (!IsScalarType(vt)) return DISP_E_BADVARTYPE;
  HRESULT hr = CheckType(source->vt);
  if (FAILED(hr)) return hr;
  VARIANT value;
  if (source->vt & VT_BYREF) {
    hr = Dereference(*source, &value);
    if (FAILED(hr)) return hr;
  } else {
    value = *source;
  }
  VARIANT result;
  hr = Convert(value, flags, vt, &result);
  if (FAILED(hr)) return hr;
  // The source may be the destination: it is cleared only once the new value exists.
  hr = VariantClear(dest);
  // dest could not be cleared, for example because its type is unsupported, so it is left as it
  // was and the new value is released.
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, source, LOCALE_USER_DEFAULT, flags, vt);
}
