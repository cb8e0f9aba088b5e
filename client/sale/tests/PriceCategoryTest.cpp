// The checkout reply's model and the amount: lists and categories as the server names them,
// bundles, the discount percent, and what a missing category or an absurd price gives.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "PriceCategory.h"

namespace {

// The leading space lets calls be strung together straight after an element name. The value goes
// in unescaped, so a quote, an ampersand or a less-than sign in it would make the XML malformed.
std::string Attr(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }

// Pairs values with attribute names purely by position, so the order of the list is the contract:
// 2 is the unit price, 3 the keys, 4 and 5 the bundle numbers, 11 the group price. A shorter list
// leaves the trailing attributes out; a longer one would read past the names.
std::string Category(const std::vector<std::string>& fields) {
  std::string xml = "<c";
  for (size_t i = 0; i < fields.size(); ++i) xml += Attr(kCategoryAttrNames[i], fields[i]);
  return xml + "/>";
}

// type, percent flag, unit price, keys, t, u, group price (the other fields fixed).
std::string Category(const std::string& type, const std::string& keys, const std::string& price, const std::string& t,
                     const std::string& u, const std::string& group) {
  // The braces make one argument, which selects the vector overload above rather than calling this
  // one again.
  return Category({type, kFlagOn, price, keys, t, u, kFlagOn, kFlagOn, "a", "b", kFlagOff, group});
}

// The error element is present but empty, so a parsed reply has no error text. Extra lists land
// directly under the root, after the categories.
std::string Reply(const std::string& categories, const std::string& extra = "") {
  return std::string(kReplyPrologue) + "<checkout><error/><time>2027-01-05 10:00:00</time><hold>300</hold>" +
         "<buyermode>2</buyermode><cats>" + categories + "</cats>" + extra + "</checkout>";
}

// Only the price key is set, as the category lookup needs it. ComputeAmount later writes the free
// flag to field10 and the ticket price to field11.
CSeatInfo Item(const std::string& key) {
  CSeatInfo item;
  item.field9 = key;
  return item;
}

TEST(PriceCategoryReply, ParsesEveryListAndKeepsTheHoldKeysOfBothInDocumentOrder) {
  CPriceCategoryReply reply;
  std::string lists =
      std::string("<types><x tcode=\"T1\" tname=\"全价票\"/><x tcode=\"T2\" tname=\"优惠票\"/></types>") +
      "<options><x ocode=\"O1\" oname=\"窗口\"/></options><listA><x acode=\"A1\" aname=\"身份证\"/></listA>" +
      "<listB><x bcode=\"B1\" bname=\"个人\"/></listB><listC><x ccode=\"C1\" cname=\"现金\"/></listC>" +
      "<holds><h hkey=\"H1\"/><h hkey=\"H2\"/></holds>" +
      "<assigned><s seat=\"A03-P7-1\" sval=\"P7\" hkey=\"Q3@A03\"/></assigned>";
  // Two records of one type with overlapping keys: the first lists P1, the empty key and P2, the
  // second P2 and the empty key. P1 therefore stays at 880 while the other two move to 680.
  std::string categories = Category({"T1", kFlagOff, "880", "P1##P2", "0", "1", kFlagOn, kFlagAlt, kNullText, kNullText, "2", "880"}) +
                           Category("T1", "P2#", "680", "0", "1", "680");
  ASSERT_TRUE(reply.Parse(Reply(categories, lists)));
  EXPECT_EQ("", reply.errorText);
  EXPECT_EQ("2027-01-05 10:00:00", reply.serverTime);
  EXPECT_EQ("300", reply.holdSeconds);
  EXPECT_EQ(kFlagAlt, reply.buyerMode);
  EXPECT_EQ(PairList({{"T1", "全价票"}, {"T2", "优惠票"}}), reply.categoryTypes);
  EXPECT_EQ(PairList({{"O1", "窗口"}}), reply.optionCodes);
  EXPECT_EQ(PairList({{"A1", "身份证"}}), reply.codeListA);
  EXPECT_EQ(PairList({{"B1", "个人"}}), reply.codeListB);
  EXPECT_EQ(PairList({{"C1", "现金"}}), reply.codeListC);
  EXPECT_EQ(PairList({{"A03-P7-1", "P7"}}), reply.assignedSeats);
  // Each pair is hold key, then seat. Keys from the holds list name no seat and get an empty
  // second half; those of assigned seats carry theirs.
  EXPECT_EQ(PairList({{"H1", ""}, {"H2", ""}, {"Q3@A03", "A03-P7-1"}}), reply.holdKeys);
  // A##B is found under A, the empty key and B; a later record of a type replaces the earlier
  // one in the type map, and per key only where it lists that key.
  EXPECT_EQ("880", reply.Lookup("T1", "P1").field[2]);
  // The empty key comes from the trailing # of the second record, which overrides the one between
  // the two # of the first.
  EXPECT_EQ("680", reply.Lookup("T1", "").field[2]);
  EXPECT_EQ("680", reply.Lookup("T1", "P2").field[2]);
  EXPECT_EQ("680", reply.categoriesByType.at("T1").field[2]);
  // The placeholder of no value is stored as empty.
  EXPECT_EQ("", reply.Lookup("T1", "P1").field[8]);
  EXPECT_EQ("", reply.Lookup("T1", "P1").field[9]);
  // Nothing stored: twelve empty fields.
  CPriceCategory none = reply.Lookup("T9", "P1");
  for (const std::string& field : none.field) EXPECT_EQ("", field);
}

TEST(PriceCategoryReply, ReadsTheErrorFromTheSecondPathWhenTheFirstIsMissingAndRefusesWhatIsNoXml) {
  CPriceCategoryReply reply;
  ASSERT_TRUE(reply.Parse(std::string(kReplyPrologue) + "<checkout><msg>座位已售出</msg></checkout>"));
  EXPECT_EQ("座位已售出", reply.errorText);
  // The first path wins even when it is empty.
  CPriceCategoryReply both;
  ASSERT_TRUE(both.Parse("<checkout><error/><msg>x</msg></checkout>"));
  EXPECT_EQ("", both.errorText);
  CPriceCategoryReply text;
  // Text that is not XML leaves no error text behind, so a caller has to go by the return value.
  EXPECT_FALSE(text.Parse("not logged in"));
  EXPECT_TRUE(text.errorText.empty());
}

// The total is worked out per key as tickets times group price over t + u, then scaled by the
// percent. Ticket prices instead come from the unit price, so they need not add up to the total:
// in the first case 3 * 100 / 2 is 150, while the tickets show 0, 60 and 60.
TEST(PriceCategoryReply, ComputesBundlesDiscountsAndEveryTicketsPrice) {
  struct Case {
    const char* what;
    std::string categories;
    std::vector<std::string> items;
    std::string percent;
    double total;
    // Flags and prices run parallel to items, one entry a ticket.
    std::vector<std::string> flags;
    std::vector<std::string> prices;
  };
  // Free tickets come in whole groups, t for each full t + u of a key, and the first tickets of
  // that key are marked. With t 1 and u 2, three P2 tickets give one free and 3 * 80 / 3 = 80; two
  // tickets give none.
  const Case cases[] = {
      {"one free of every two, three tickets: the first is the free share",
       Category("T1", "P1", "60", "1", "1", "100"), {"P1", "P1", "P1"}, "100", 150,
       {kFlagOn, kFlagOff, kFlagOff}, {"0.00", "60.00", "60.00"}},
      {"fewer tickets than a group: none free, the group price in proportion",
       Category("T1", "P1", "150", "1", "2", "300"), {"P1", "P1"}, "100", 200, {kFlagOff, kFlagOff}, {"150.00", "150.00"}},
      {"two keys of one type, each by its own record",
       Category("T1", "P1", "100", "0", "1", "100") + Category("T1", "P2", "40", "1", "2", "80"),
       {"P1", "P2", "P2", "P2"}, "100", 180, {kFlagOff, kFlagOn, kFlagOff, kFlagOff},
       {"100.00", "0.00", "40.00", "40.00"}},
      {"a discount applies to the total and to every price",
       Category("T1", "P1", "480", "1", "2", "960"), {"P1", "P1", "P1"}, "80", 768, {kFlagOn, kFlagOff, kFlagOff},
       {"0.00", "384.00", "384.00"}},
      {"percent 0", Category("T1", "P1", "480", "0", "1", "480"), {"P1"}, "0", 0, {kFlagOff}, {"0.00"}},
      {"no bundle numbers (t + u of 0): the unit price, nothing divided by zero",
       Category("T1", "P1", "55", "0", "0", "999"), {"P1", "P1"}, "100", 110, {kFlagOff, kFlagOff}, {"55.00", "55.00"}},
      {"bundle numbers below zero mark nothing", Category("T1", "P1", "10", "-1", "2", "10"), {"P1", "P1"}, "100", 20,
       {kFlagOff, kFlagOff}, {"10.00", "10.00"}},
      {"a text that is no number counts as 0", Category("T1", "P1", "abc", "0", "1", "abc"), {"P1"}, "x", 0, {kFlagOff},
       {"0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPriceCategoryReply reply;
    ASSERT_TRUE(reply.Parse(Reply(c.categories)));
    std::list<CSeatInfo> items;
    // Built anew for each case, because the computation writes its results into these items.
    for (const std::string& key : c.items) items.push_back(Item(key));
    EXPECT_DOUBLE_EQ(c.total, reply.ComputeAmount(items, "T1", c.percent));
    std::vector<std::string> flags, prices;
    // Read only after ComputeAmount, which fills both fields.
    for (const CSeatInfo& item : items) {
      flags.push_back(item.field10);
      prices.push_back(item.field11);
    }
    EXPECT_EQ(c.flags, flags);
    EXPECT_EQ(c.prices, prices);
  }
}

TEST(PriceCategoryReply, AMissingCategoryOrAnAbsurdPriceGivesNoAmount) {
  CPriceCategoryReply reply;
  ASSERT_TRUE(reply.Parse(Reply(Category("T1", "P1", "100", "0", "1", "100") + Category("T1", "P9", "1e300", "0", "1", "1e300"))));
  std::list<CSeatInfo> items = {Item("P1"), Item("P5")};
  // NaN stands for an unknown total; it equals nothing, itself included, so it has to be tested
  // with isnan.
  EXPECT_TRUE(std::isnan(reply.ComputeAmount(items, "T1", "100")));
  EXPECT_EQ(kAmountUnknown, reply.FormatAmount("T1", "100", items));
  // A missing category spoils the total but not the other tickets: P1 keeps its own price, and
  // only P5, which has no record, stays blank.
  EXPECT_EQ("100.00", items.front().field11);
  EXPECT_EQ("", items.back().field11);
  // Printed with a bound: no amount of hundreds of digits.
  std::list<CSeatInfo> absurd = {Item("P9"), Item("P9")};
  // Two tickets at 1e300 still make a finite number, so a NaN check alone would let it through;
  // the bound on formatting is what refuses it, for the ticket price too.
  EXPECT_EQ(kAmountUnknown, reply.FormatAmount("T1", "100", absurd));
  EXPECT_EQ("", absurd.front().field11);
  std::string text;
  EXPECT_FALSE(FormatBoundedAmount(INFINITY, &text));
  EXPECT_FALSE(FormatBoundedAmount(1e15, &text));
  // Twelve digits before the point still pass and 1e15 does not, so the limit lies between these
  // two.
  ASSERT_TRUE(FormatBoundedAmount(999999999999.5, &text));
  EXPECT_EQ("999999999999.50", text);
}

}  // namespace
