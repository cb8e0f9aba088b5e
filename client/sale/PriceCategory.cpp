/*
 * Turns the server's XML reply into tables of price categories and computes an order's amount and
 * each seat's price from them. Parse fills the tables, and Has and Lookup read them by category
 * type and price area. ComputeAmount also writes its results into the seats it is given, so it is
 * more than a query. A seat without a price makes the total NaN, which FormatBoundedAmount refuses
 * and FormatAmount turns into the text for an unknown amount.
 */
#include "PriceCategory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "MSXMLDoc.h"
#include "ReplyPrologue.h"
#include "VenueTexts.h"

static_assert(checkout_protocol_detail::SameText(kAmountFormat, kCheckoutAmountFormat),
              "the checkout prints amounts as the server compares them");

namespace {

// Far above any sale, far below what %.2f cannot print into the buffer.
constexpr double kLargestAmount = 1e15;

void AppendPairs(CMSXMLDoc& doc, const char* path, const char* const (&names)[2], PairList& list) {
  ForEachChild(doc, path, [&](IXMLNode& node) { list.emplace_back(AttributeOf(node, names[0]), AttributeOf(node, names[1])); });
}

// "A#B" gives A and B; empty pieces are keys too ("A#" gives A and the empty key).
template <class Visit>
void ForEachKey(const std::string& keys, Visit visit) {
  // An empty string still gives one visit, with the empty key, so a category without keys is filed
  // under that key.
  size_t start = 0;
  while (true) {
    size_t end = keys.find(kCategoryKeySep, start);
    visit(keys.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

}  // namespace

// On false the caller's text is left as it was. The test for a finite number comes first, because
// NaN would pass the comparison with the limit.
bool FormatBoundedAmount(double amount, std::string* text) {
  if (!std::isfinite(amount) || std::fabs(amount) >= kLargestAmount) return false;
  char buffer[255];
  int length = std::snprintf(buffer, sizeof buffer, kAmountFormat, amount);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  *text = buffer;
  return true;
}

void CPriceCategoryReply::Clear() {
  errorText.clear();
  serverTime.clear();
  holdSeconds.clear();
  buyerMode.clear();
  categoryTypes.clear();
  optionCodes.clear();
  assignedSeats.clear();
  codeListA.clear();
  codeListB.clear();
  codeListC.clear();
}

bool CPriceCategoryReply::Parse(std::string xml) {
  Clear();
  CMSXMLDoc doc;
  if (!doc.LoadXML(xml)) return false;
  // The second path is tried only when the first yields no text.
  if (!doc.GetNodeText(kCheckoutErrorPath, &errorText)) doc.GetNodeText(kCheckoutErrorPathAlt, &errorText);
  doc.GetNodeText(kCheckoutTimePath, &serverTime);
  doc.GetNodeText(kCheckoutHoldPath, &holdSeconds);
  doc.GetNodeText(kCheckoutBuyerModePath, &buyerMode);
  AppendPairs(doc, kCategoryTypeListPath, kCategoryTypeAttrs, categoryTypes);
  AppendPairs(doc, kOptionCodeListPath, kOptionCodeAttrs, optionCodes);
  AppendPairs(doc, kCodeListAPath, kCodeListAAttrs, codeListA);
  AppendPairs(doc, kCodeListBPath, kCodeListBAttrs, codeListB);
  AppendPairs(doc, kCodeListCPath, kCodeListCAttrs, codeListC);
  // Hold keys from this list have no seat and get an empty one; those of the assigned seats below
  // are stored with their seat.
  ForEachChild(doc, kHoldKeyListPath, [&](IXMLNode& node) { holdKeys.emplace_back(AttributeOf(node, kHoldKeyAttr), ""); });
  ForEachChild(doc, kCategoryListPath, [&](IXMLNode& node) {
    CPriceCategory record;
    for (int i = 0; i < 12; ++i) record.field[i] = AttributeOf(node, kCategoryAttrNames[i]);
    if (record.field[9] == kNullText) record.field[9].clear();
    if (record.field[8] == kNullText) record.field[8].clear();
    // A later record with the same type replaces the earlier one here. The table below has one
    // entry per key, so type T with the keys "A#B" is found under (T, A) and (T, B).
    categoriesByType[record.field[0]] = record;
    ForEachKey(record.field[3], [&](const std::string& key) { categoriesByTypeAndKey[{record.field[0], key}] = record; });
  });
  ForEachChild(doc, kAssignedSeatListPath, [&](IXMLNode& node) {
    std::string seat = AttributeOf(node, kAssignedSeatAttr);
    assignedSeats.emplace_back(seat, AttributeOf(node, kAssignedValueAttr));
    holdKeys.emplace_back(AttributeOf(node, kHoldKeyAttr), seat);
  });
  return true;
}

// Lookup answers a miss with a blank record, so this is the way to tell a missing category from
// one with empty fields.
bool CPriceCategoryReply::Has(const std::string& typeCode, const std::string& priceAreaKey) const {
  return categoriesByTypeAndKey.count({typeCode, priceAreaKey}) > 0;
}

CPriceCategory CPriceCategoryReply::Lookup(std::string typeCode, std::string priceAreaKey) const {
  auto it = categoriesByTypeAndKey.find({typeCode, priceAreaKey});
  return it == categoriesByTypeAndKey.end() ? CPriceCategory() : it->second;
}

double CPriceCategoryReply::ComputeAmount(std::list<CSeatInfo>& items, std::string typeCode, std::string percentText) const {
  // Text that does not begin with a number gives a factor of 0, and with it an amount of 0.
  const double factor = std::atof(percentText.c_str()) / kPercentBase;
  std::map<std::string, long> counts;
  // Seats are counted per price area (field9) first, as bundles are formed within one area and not
  // across the order.
  for (const CSeatInfo& item : items) ++counts[item.field9];
  std::map<std::string, long> marked;
  double total = 0;
  bool known = true;
  for (const auto& [key, n] : counts) {
    if (!Has(typeCode, key)) {
      // The loop goes on after an unknown area so that the seats of the other areas still get
      // their marks and prices.
      known = false;
      continue;
    }
    CPriceCategory record = Lookup(typeCode, key);
    long t = std::atoi(record.field[4].c_str());
    long u = std::atoi(record.field[5].c_str());
    if (t + u <= 0) {
      // No bundle: every ticket at the unit price, never a division by zero.
      marked[key] = 0;
      total += std::atof(record.field[2].c_str()) * static_cast<double>(n);
    } else {
      // Dividing first counts whole bundles only: with t 3 and u 1, 7 seats give 7 / 4 * 3 = 3
      // marks, where multiplying first would give 5. The next line keeps the result within 0 to n:
      // t 5 and u -1 would mark 5 of 4 seats.
      long shares = n / (t + u) * t;
      marked[key] = shares < 0 ? 0 : shares > n ? n : shares;
      // field11 is the price of a whole bundle, so 8 seats in bundles of 4 cost twice that.
      total += std::atof(record.field[11].c_str()) * static_cast<double>(n) / static_cast<double>(t + u);
    }
  }
  total *= factor;
  for (CSeatInfo& item : items) {
    const std::string& key = item.field9;
    if (!Has(typeCode, key)) {
      item.field10 = kFlagOff;
      item.field11.clear();
      continue;
    }
    // The first seats of an area in list order use up its marks; the rest carry the unit price.
    if (marked[key] > 0) {
      --marked[key];
      item.field10 = kFlagOn;
      item.field11 = kFlagOff;
    } else {
      item.field10 = kFlagOff;
      item.field11 = Lookup(typeCode, key).field[2];
    }
    std::string price;
    // The factor is applied to each seat here and to the total above separately: a unit price of
    // 50 with a factor of 0.8 becomes 40.00. A price that cannot be formatted becomes empty.
    item.field11 = FormatBoundedAmount(std::atof(item.field11.c_str()) * factor, &price) ? price : std::string();
  }
  return known ? total : std::numeric_limits<double>::quiet_NaN();
}

// The seats are updated even when the answer is the unknown text, which also stands for a total
// too large to format.
std::string CPriceCategoryReply::FormatAmount(std::string typeCode, std::string percentText, std::list<CSeatInfo>& items) const {
  std::string text;
  return FormatBoundedAmount(ComputeAmount(items, typeCode, percentText), &text) ? text : std::string(kAmountUnknown);
}
