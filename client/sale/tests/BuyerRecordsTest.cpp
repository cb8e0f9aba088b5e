// Buyer records: a new record, the two buyer texts with every field escaped (read back the way
// the server splits them), and a list parsed from search replies of every shape and joined.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "BuyerRecords.h"
#include "StandInTexts.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The fields of a buyer text as the server reads them back.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  for (const std::string& part : Split(text, kFieldSep[0])) fields.push_back(UnescapeBuyerField(part));
  return fields;
}

CBuyerInfo Sample() {
  CBuyerInfo b;
  const char* values[19] = {"张|三;丰", kBuyerCodeA, "6225", "13800138000", "A1", "11010119900307123X", "C1", "现金",
                            "B2", "单位", kFlagOff, "身份证", "备注", "北京市 100% 东城区", "", "", "", "", ""};
  for (int i = 0; i < 19; ++i) b.field[i] = values[i];
  return b;
}

TEST(BuyerRecords, ANewRecordHasOnlyTheNewFlag) {
  CBuyerInfo b;
  for (int i = 0; i < 19; ++i) EXPECT_EQ(i == 10 ? kFlagOn : "", b.field[i]) << i;
  // Ten empty fields around the separators, the code text of a record without a citizen code.
  EXPECT_EQ(std::string(kFlagOn) + "||" + kBuyerCodeTextB + "|||||", b.Format());
  EXPECT_EQ(std::string("|") + kBuyerCodeTextB + "||||" + kFixedLineField, b.FormatShort());
  CBuyerInfo used = Sample();
  used.Clear();
  EXPECT_EQ(b.Format(), used.Format());
  CBuyerInfo copy = Sample();
  EXPECT_EQ(Sample().Format(), copy.Format());
}

TEST(BuyerRecords, EveryFieldComesBackAsTypedWhateverItHolds) {
  CBuyerInfo b = Sample();
  std::vector<std::string> f = Fields(b.Format());
  ASSERT_EQ(8u, f.size());
  EXPECT_EQ((std::vector<std::string>{kFlagOff, "张|三;丰", std::string(kBuyerCodeTextA) + "B2", "6225", "13800138000", "A1",
                                      "11010119900307123X", "北京市 100% 东城区"}),
            f);
  f = Fields(b.FormatShort());
  ASSERT_EQ(7u, f.size());
  EXPECT_EQ((std::vector<std::string>{"张|三;丰", std::string(kBuyerCodeTextA) + "A1", "11010119900307123X",
                                      "北京市 100% 东城区", "B2", "6225", kFlagOff}),
            f);
  // The record separator never stands inside one buyer's text.
  EXPECT_EQ(std::string::npos, b.FormatShort().find(kRecordSep));
  // Escaped texts that look like escapes stay what they were.
  b.field[0] = "%7C%25%";
  EXPECT_EQ("%7C%25%", Fields(b.Format())[1]);
}

TEST(BuyerRecords, AListJoinsItsBuyersInOrder) {
  CBuyerList list;
  EXPECT_EQ("", list.Join());
  list.buyers.push_back(Sample());
  EXPECT_EQ(Sample().FormatShort(), list.Join());
  CBuyerInfo second;
  second.field[0] = "李四";
  list.buyers.push_back(second);
  std::vector<std::string> records = Split(list.Join(), kRecordSep[0]);
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("张|三;丰", Fields(records[0])[0]);
  EXPECT_EQ("李四", Fields(records[1])[0]);
  CBuyerList copy = list;
  EXPECT_EQ(list.Join(), copy.Join());
}

std::string Reply(const std::string& inner) {
  return std::string(kXmlDeclaration) + "<persons>" + inner + "</persons>";
}

TEST(BuyerRecords, SearchRepliesOfEveryShape) {
  std::ostringstream person;
  person << "<" << kBuyerElementName;
  for (int i = 0; i < kBuyerAttrCount; ++i) person << " " << kBuyerAttrNames[i] << "=\"v" << kBuyerAttrFields[i] << "\"";
  person << "/>";
  struct Case {
    const char* what;
    std::string xml;
    bool loads;
    size_t buyers;
    std::string pages, rows;
  } cases[] = {
      {"a full person", Reply("<pages>3</pages><rows>30</rows><list>" + person.str() + "</list>"), true, 1, "3", "30"},
      {"other elements only", Reply("<pages>1</pages><rows>2</rows><list><person name=\"x\"/><contacts/></list>"), true, 0,
       "1", "2"},
      {"mixed, with text between", Reply("<list>x<contact name=\"甲\"/><p/><contact name=\"乙\"/></list>"), true, 2, "", ""},
      {"no list", Reply("<pages>2</pages>"), true, 0, "2", ""},
      {"not XML", "<persons><pages>9</pages>", false, 0, "old", "old"},
      {"empty", "", false, 0, "old", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBuyerList list;
    list.totalPages = list.totalRows = "old";
    list.buyers.push_back(CBuyerInfo());  // Parse appends: the caller empties the list
    EXPECT_EQ(c.loads, list.Parse(c.xml));
    EXPECT_EQ(c.buyers + 1, list.buyers.size());
    EXPECT_EQ(c.pages, list.totalPages);
    EXPECT_EQ(c.rows, list.totalRows);
  }
  CBuyerList list;
  ASSERT_TRUE(list.Parse(cases[0].xml));
  const CBuyerInfo& b = list.buyers.front();
  for (int i = 0; i < 19; ++i) {
    bool read = false;
    for (int field : kBuyerAttrFields) read = read || field == i;
    EXPECT_EQ(read ? "v" + std::to_string(i) : i == 10 ? kFlagOn : "", b.field[i]) << i;
  }
  // A missing attribute leaves the new record's value.
  ASSERT_TRUE(list.Parse(cases[2].xml));
  EXPECT_EQ("乙", list.buyers.back().field[0]);
  EXPECT_EQ(kFlagOn, list.buyers.back().field[10]);
}

}  // namespace
