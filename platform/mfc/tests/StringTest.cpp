/*
 * Checks CString mainly through a table: each row builds a string in a function, and one
 * parameterised test compares its text and length with the expected literal. The rows dwell on
 * edges such as negative or oversized counts, empty arguments, UTF-8 bytes and strings passed to
 * themselves. Searches, single characters, comparisons and tokenizing give answers other than one
 * final string, so they have tests of their own. Row names also become test names, so a new row
 * needs a name that stays distinct after its punctuation is replaced.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "afxstr.h"

namespace {

// The string is made by a function so that the member runs inside its test and not while the table
// is initialised. The expected length is taken from the literal with strlen, so expected cannot
// hold an embedded NUL.
struct Case {
  const char* name;
  std::function<CString()> make;
  const char* expected;
};

// Each case builds a string with the member under test; the result is compared byte for byte.
const Case kCases[] = {
    {"Left in range", [] { return CString("abcdef").Left(2); }, "ab"},
    {"Left negative", [] { return CString("abcdef").Left(-3); }, ""},
    {"Left beyond end", [] { return CString("abc").Left(10); }, "abc"},
    {"Mid from", [] { return CString("abcdef").Mid(4); }, "ef"},
    {"Mid beyond end", [] { return CString("abc").Mid(5); }, ""},
    {"Mid count clamped", [] { return CString("abcdef").Mid(2, 100); }, "cdef"},
    {"Mid negative first", [] { return CString("abcdef").Mid(-2, 2); }, "ab"},
    {"Mid negative count", [] { return CString("abcdef").Mid(1, -1); }, ""},
    {"Right in range", [] { return CString("abcdef").Right(3); }, "def"},
    {"Right beyond length", [] { return CString("abc").Right(9); }, "abc"},
    {"Right negative", [] { return CString("abc").Right(-1); }, ""},
    {"repeat char", [] { return CString('x', 3); }, "xxx"},
    {"repeat zero", [] { return CString('x', 0); }, ""},
    {"char and count", [] { return CString("abcdef", 3); }, "abc"},
    {"null text", [] { return CString(static_cast<const char*>(nullptr)); }, ""},
    {"std string", [] { return CString(std::string("std")); }, "std"},
    {"Replace text",
     [] {
       CString s("a--b--c");
       s.Replace("--", "+");
       return s;
     },
     "a+b+c"},
    {"Replace grows",
     [] {
       CString s("aXa");
       // Text just put in is not searched again: each of the two letters becomes three, giving 3 +
       // 1 + 3 = 7 characters.
       s.Replace("a", "aaa");
       return s;
     },
     "aaaXaaa"},
    {"Replace empty old is no-op",
     [] {
       CString s("abc");
       s.Replace("", "z");
       return s;
     },
     "abc"},
    {"Replace char",
     [] {
       CString s("a/b/c");
       s.Replace('/', '\\');
       return s;
     },
     "a\\b\\c"},
    {"Remove",
     [] {
       CString s("a b c");
       s.Remove(' ');
       return s;
     },
     "abc"},
    {"Insert char",
     [] {
       CString s("ac");
       s.Insert(1, 'b');
       return s;
     },
     "abc"},
    {"Insert past end appends",
     [] {
       CString s("ab");
       // An index beyond the length is taken as the length, here 2, so the text lands at the end.
       s.Insert(99, "cd");
       return s;
     },
     "abcd"},
    {"Delete",
     [] {
       CString s("abcdef");
       s.Delete(1, 2);
       return s;
     },
     "adef"},
    {"Delete past end",
     [] {
       CString s("abc");
       // Only one character follows index 2, so the count of 10 is cut to 1.
       s.Delete(2, 10);
       return s;
     },
     "ab"},
    {"MakeUpper leaves UTF-8 alone", [] { return CString("ab\xe4\xb8\xad" "c").MakeUpper(); }, "AB\xe4\xb8\xad" "C"},
    {"MakeLower", [] { return CString("AbC").MakeLower(); }, "abc"},
    {"Trim white space", [] { return CString(" \t x y \r\n").Trim(); }, "x y"},
    {"TrimLeft chars", [] { return CString("--x--").TrimLeft('-'); }, "x--"},
    {"TrimRight set", [] { return CString("x;,;").TrimRight(";,"); }, "x"},
    {"Trim all", [] { return CString("   ").Trim(); }, ""},
    {"Trim keeps UTF-8 bytes", [] { return CString("\xe3\x80\x80").Trim(); }, "\xe3\x80\x80"},
    {"SpanIncluding", [] { return CString("123abc").SpanIncluding("0123456789"); }, "123"},
    {"SpanExcluding", [] { return CString("key=value").SpanExcluding("="); }, "key"},
    {"Format",
     [] {
       CString s;
       s.Format("%d-%s-%03d", 7, "x", 5);
       return s;
     },
     "7-x-005"},
    {"Format long text",
     [] {
       CString s;
       // The temporary std::string lives until the end of this statement, so its pointer stays
       // valid throughout the call.
       s.Format("%s", std::string(1000, 'z').c_str());
       // Returns the last three characters and a mark for the length, which checks all 1000
       // without a literal of that size.
       return s.Right(3) + CString(s.GetLength() == 1000 ? "!" : "?");
     },
     "zzz!"},
    {"Format from itself",
     [] {
       CString s("abc");
       // The argument points into the string being written, so Format has to finish reading it
       // before the old text is overwritten or released.
       s.Format("[%s]", s.GetString());
       return s;
     },
     "[abc]"},
    {"AppendFormat",
     [] {
       CString s("n=");
       s.AppendFormat("%u", 42u);
       return s;
     },
     "n=42"},
    {"concatenations", [] { return CString("a") + "b" + 'c' + CString("d") + std::string("e"); }, "abcde"},
    {"text plus string", [] { return "x" + CString("y"); }, "xy"},
    {"append to itself",
     [] {
       CString s("ab");
       s += s;
       // By now the string is "abab" and the source pointer lies in its own buffer; growing must
       // not lose that text before it is copied, and the result has eight characters.
       s += s.GetString();
       return s;
     },
     "abababab"},
    {"GetBuffer and ReleaseBuffer",
     [] {
       CString s;
       char* buffer = s.GetBuffer(16);
       // A buffer asked for 16 characters also has room for the terminator, hence the limit of 17.
       snprintf(buffer, 17, "%s", "written");
       // Without a length the string measures itself up to the NUL, so its length becomes 7
       // whatever size was asked for.
       s.ReleaseBuffer();
       return s;
     },
     "written"},
    {"GetBufferSetLength",
     [] {
       CString s("abc");
       char* buffer = s.GetBufferSetLength(2);
       // The length is already cut to 2, leaving "ab"; index 1 is the last character that belongs
       // to the text.
       buffer[1] = 'z';
       s.ReleaseBuffer(2);
       return s;
     },
     "az"},
    {"ReleaseBuffer with length",
     [] {
       CString s("abcdef");
       s.GetBuffer();
       s.ReleaseBuffer(3);
       return s;
     },
     "abc"},
    {"MakeReverse", [] { return CString("abc").MakeReverse(); }, "cba"},
};

class StringCase : public ::testing::TestWithParam<Case> {};

TEST_P(StringCase, GivesExpectedText) {
  CString result = GetParam().make();
  EXPECT_STREQ(result.GetString(), GetParam().expected);
  // EXPECT_STREQ stops at the first NUL, so a wrong stored length would pass it unnoticed; this
  // line catches that.
  EXPECT_EQ(result.GetLength(), static_cast<int>(strlen(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(Members, StringCase, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so "Left in range" becomes
  // "Left_in_range". The cast is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(String, FindAndReverseFind) {
  struct {
    const char* text;
    const char* needle;
    int start;
    int expected;
  } cases[] = {
      {"a\\b\\c", "\\", 0, 1}, {"a\\b\\c", "\\", 2, 3}, {"a\\b\\c", "\\", 4, -1}, {"abc", "bc", -5, 1},
      {"abc", "x", 0, -1},     {"abc", "c", 99, -1},    {"", "a", 0, -1},
  };
  // A negative start counts as 0, and one past the end finds nothing. In the text with two
  // backslashes they stand at 1 and 3, so a start of 2 finds 3 and a start of 4 gives -1.
  for (const auto& c : cases) {
    EXPECT_EQ(CString(c.text).Find(c.needle, c.start), c.expected) << c.text << " " << c.needle << " " << c.start;
    // One-character needles are run again through the overload that takes a char, which must agree
    // with the text overload.
    if (strlen(c.needle) == 1) {
      EXPECT_EQ(CString(c.text).Find(c.needle[0], c.start), c.expected) << c.text << " " << c.start;
    }
  }
  EXPECT_EQ(CString("a\\b\\c").ReverseFind('\\'), 3);
  EXPECT_EQ(CString("abc").ReverseFind('\\'), -1);
  EXPECT_EQ(CString("abc").FindOneOf("xc"), 2);
}

TEST(String, AccessOutOfRangeGivesNul) {
  CString s("ab");
  EXPECT_EQ(s[0], 'a');
  EXPECT_EQ(s.GetAt(1), 'b');
  EXPECT_EQ(s.GetAt(2), '\0');
  EXPECT_EQ(s[-1], '\0');
  // A write outside the text is ignored and does not lengthen the string.
  s.SetAt(5, 'x');
  EXPECT_EQ(s, "ab");
  s.SetAt(1, 'z');
  EXPECT_EQ(s, "az");
}

TEST(String, ComparisonsOrderBytesAndFoldAsciiCase) {
  EXPECT_TRUE(CString("abc") == "abc");
  EXPECT_TRUE("abc" == CString("abc"));
  EXPECT_TRUE(CString("abc") == std::string("abc"));
  EXPECT_TRUE(CString("abc") != CString("abd"));
  EXPECT_TRUE(CString("ab") < CString("abc"));
  EXPECT_TRUE(CString("abc") < "abd");
  EXPECT_FALSE(CString("b") < CString("a"));
  EXPECT_LT(CString("a").Compare("b"), 0);
  EXPECT_EQ(CString("Hello").Compare("Hello"), 0);
  EXPECT_GT(CString("Hello!").Compare("Hello"), 0);
  EXPECT_EQ(CString("HeLLo").CompareNoCase("hello"), 0);
  // Folding decides this one: by plain bytes 'a' (97) comes after 'A' (65), but with case folded
  // the first difference is c before d.
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  // High bytes order after ASCII, as unsigned chars do.
  EXPECT_GT(CString("\xe4").Compare("z"), 0);
}

TEST(String, EmptyAndIsEmpty) {
  CString s("x");
  EXPECT_FALSE(s.IsEmpty());
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(static_cast<LPCTSTR>(s), "");
}

TEST(String, TokenizeWalksTokensAndEndsWithMinusOne) {
  struct {
    const char* text;
    const char* tokens;
    std::vector<std::string> expected;
  } cases[] = {
      {"a,b,,c", ",", {"a", "b", "c"}},
      {",,lead", ",", {"lead"}},
      {"one", ",", {"one"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"a b;c", " ;", {"a", "b", "c"}},
      {"whole", "", {"whole"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    int pos = 0;
    // The bound stops the walk if the position never becomes -1; the check after the loop then
    // fails instead of the test hanging.
    for (int guard = 0; guard < 20; ++guard) {
      // The position is the only state carried between calls, so a fresh CString of the same text
      // can continue the walk.
      CString token = CString(c.text).Tokenize(c.tokens, pos);
      // Checked before storing, because the call that sets -1 brings no token. For "a,b,,c" three
      // calls give a, b and c, skipping the empty piece, and the fourth ends the walk.
      if (pos == -1) break;
      got.push_back(token.GetString());
    }
    EXPECT_EQ(pos, -1) << c.text;
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

}  // namespace
