/*
 * Checks BSTR allocation and the VARIANT functions that copy, clear and convert values. The string
 * tests look at the memory behind a BSTR, and the variant tests look at who owns the text or
 * object inside. Small builders turn C++ values into variants, which two case tables then send
 * through VariantChangeType, one towards text and one from text. A variant that owns a BSTR or a
 * reference must be cleared after use; plain numbers need no clearing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ole2.h"

namespace {

// Uses the stored length instead of scanning for a nul, so text with a nul inside compares in
// full. A null BSTR reads as empty text.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

TEST(Bstr, KeepsLengthPrefixAndTrailingNul) {
  BSTR b = SysAllocString(u"票务");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 2u);
  EXPECT_EQ(SysStringByteLen(b), 4u);
  uint32_t prefix = 0;
  // The byte count sits in the four bytes before the first character and leaves out the
  // terminator: 2 units * 2 bytes = 4.
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 4u);
  EXPECT_EQ(b[2], u'\0');
  SysFreeString(b);
}

TEST(Bstr, NullAndEmbeddedNul) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR b = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(Text(b), std::u16string(u"a\0b", 3));
  SysFreeString(b);

  // With no source text the call still allocates four characters. Only the length is checked, as
  // nothing was supplied to fill them.
  BSTR blank = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(blank), 4u);
  SysFreeString(blank);
}

TEST(Bstr, ByteLengthMayBeOdd) {
  BSTR b = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  // 3 / 2 rounds down to one whole UTF-16 unit, while the byte length keeps the odd byte.
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_EQ(std::memcmp(b, "abc\0", 4), 0);
  SysFreeString(b);
}

TEST(Bstr, ReAllocFromItsOwnText) {
  BSTR b = SysAllocString(u"hello world");
  // The source points into the string being replaced, so its text has to be copied before the old
  // block is freed.
  ASSERT_TRUE(SysReAllocString(&b, b + 6));
  EXPECT_EQ(Text(b), u"world");
  ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
  EXPECT_EQ(Text(b), u"wor");
  SysFreeString(b);
}

// An object that counts its references, to see that variants hold and drop them.
class Counted : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes, so the object can sit on the stack and its count can still be read afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Variant, CopyDuplicatesTextAndCountsObjects) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"值");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_NE(b.bstrVal, a.bstrVal);
  EXPECT_EQ(Text(b.bstrVal), u"值");

  Counted object;
  VARIANT c;
  VariantInit(&c);
  c.vt = VT_UNKNOWN;
  c.punkVal = &object;
  // The variant needs a reference of its own because VariantClear releases one. The count goes
  // from 1 to 2 here, to 3 with the copy in b, and back to 1 after both clears.
  object.AddRef();
  ASSERT_EQ(VariantCopy(&b, &c), S_OK);  // b's text is freed first
  EXPECT_EQ(object.refs, 3u);
  EXPECT_EQ(VariantClear(&b), S_OK);
  EXPECT_EQ(VariantClear(&c), S_OK);
  EXPECT_EQ(object.refs, 1u);
  EXPECT_EQ(c.vt, VT_EMPTY);
  VariantClear(&a);
}

TEST(Variant, ByRefIsNotOwned) {
  LONG value = 7;
  VARIANT r, copy;
  VariantInit(&r);
  VariantInit(&copy);
  r.vt = VT_I4 | VT_BYREF;
  r.plVal = &value;
  // Follows the pointer, so the copy holds the number itself and loses VT_BYREF.
  ASSERT_EQ(VariantCopyInd(&copy, &r), S_OK);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, 7);
  EXPECT_EQ(VariantClear(&r), S_OK);
  EXPECT_EQ(value, 7);
}

TEST(Variant, RefusesUnknownTypes) {
  VARIANT v;
  VariantInit(&v);
  v.vt = 0x0FFF;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
}

VARIANT Make(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}
VARIANT I4(LONG x) { VARIANT v = Make(VT_I4); v.lVal = x; return v; }
VARIANT R8(double x) { VARIANT v = Make(VT_R8); v.dblVal = x; return v; }
VARIANT Bool(bool x) { VARIANT v = Make(VT_BOOL); v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
// Takes the raw scaled integer in units of 1/10000: -15000 means -1.5.
VARIANT Cy(LONGLONG x) { VARIANT v = Make(VT_CY); v.cyVal.int64 = x; return v; }
// Counts days from 30 December 1899 with the time as a fraction, so 45293.5 is noon on 2 January
// 2024.
VARIANT Date(double x) { VARIANT v = Make(VT_DATE); v.date = x; return v; }
VARIANT Str(const char16_t* s) { VARIANT v = Make(VT_BSTR); v.bstrVal = SysAllocString(s); return v; }

// The loop clears only its output, so a source here should be a type that owns nothing.
struct ToTextCase {
  const char* name;
  VARIANT source;
  USHORT flags;
  std::u16string expected;
};

TEST(VariantChangeType, ValuesToText) {
  ToTextCase cases[] = {
      {"int", I4(-42), 0, u"-42"},
      {"double", R8(0.1), 0, u"0.1"},
      {"double exponent", R8(1e20), 0, u"1E+20"},
      {"bool numeric", Bool(true), 0, u"-1"},
      {"bool alpha", Bool(false), VARIANT_ALPHABOOL, u"False"},
      {"currency", Cy(-15000), 0, u"-1.5"},
      {"currency whole", Cy(120000), 0, u"12"},
      {"date", Date(45293.5), 0, u"2024/1/2 12:00:00"},
      {"date only", Date(2.0), 0, u"1900/1/1"},
      {"empty", Make(VT_EMPTY), 0, u""},
  };
  for (ToTextCase& c : cases) {
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &c.source, c.flags, VT_BSTR), S_OK) << c.name;
    EXPECT_EQ(out.vt, VT_BSTR) << c.name;
    EXPECT_EQ(Text(out.bstrVal), c.expected) << c.name;
    VariantClear(&out);
  }
}

struct ToNumberCase {
  const char* name;
  const char16_t* text;
  VARTYPE vt;
  HRESULT hr;
  double expected;
};

TEST(VariantChangeType, TextToNumbers) {
  // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 70000 is above 32767, the
  // VT_I2 limit, and -1 is below the VT_UI1 range.
  ToNumberCase cases[] = {
      {"plain", u" 123 ", VT_I4, S_OK, 123},
      {"half to even down", u"2.5", VT_I4, S_OK, 2},
      {"half to even up", u"3.5", VT_I2, S_OK, 4},
      {"negative", u"-7", VT_R8, S_OK, -7},
      {"overflow", u"70000", VT_I2, DISP_E_OVERFLOW, 0},
      {"unsigned negative", u"-1", VT_UI1, DISP_E_OVERFLOW, 0},
      {"not a number", u"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"empty", u"", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {"bool word", u"True", VT_BOOL, S_OK, -1},
      {"bool number", u"0", VT_BOOL, S_OK, 0},
      {"date", u"2024-01-02 12:00", VT_DATE, S_OK, 45293.5},
      {"bad date", u"2024-13-02", VT_DATE, DISP_E_TYPEMISMATCH, 0},
  };
  for (ToNumberCase& c : cases) {
    VARIANT source = Str(c.text);
    VARIANT out = I4(99);
    EXPECT_EQ(VariantChangeType(&out, &source, 0, c.vt), c.hr) << c.name;
    if (c.hr == S_OK) {
      EXPECT_EQ(out.vt, c.vt) << c.name;
      VARIANT asDouble;
      VariantInit(&asDouble);
      // A second conversion to double lets one comparison serve every target type; a true boolean
      // comes back as -1.
      ASSERT_EQ(VariantChangeType(&asDouble, &out, 0, VT_R8), S_OK) << c.name;
      EXPECT_DOUBLE_EQ(asDouble.dblVal, c.expected) << c.name;
    } else {
      EXPECT_EQ(out.vt, VT_I4) << c.name << ": a failed conversion leaves the target";
      EXPECT_EQ(out.lVal, 99) << c.name;
    }
    VariantClear(&out);
    VariantClear(&source);
  }
}

TEST(VariantChangeType, InPlaceFreesTheOldText) {
  VARIANT v = Str(u"15");
  // Source and target are the same variant, so the text must be parsed before the number replaces
  // it.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 15);
}

TEST(VariantChangeType, NullAndNumbers) {
  VARIANT null = Make(VT_NULL), out;
  VariantInit(&out);
  EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  VARIANT empty = Make(VT_EMPTY);
  ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_I4), S_OK);
  EXPECT_EQ(out.lVal, 0);
  VARIANT big = R8(1e10);
  EXPECT_EQ(VariantChangeType(&out, &big, 0, VT_I4), DISP_E_OVERFLOW);
  VARIANT money = Cy(25000);  // 2.5
  ASSERT_EQ(VariantChangeType(&out, &money, 0, VT_I4), S_OK);
  EXPECT_EQ(out.lVal, 2);
}

}  // namespace
