// The checkout data of a selection as the server answers it, and the amount to pay: price
// categories by type and price-area key, bundles (t of every t + u tickets are free shares, the
// group price buys t + u), and a discount percent.
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>

#include "SharedRecords.h"

// One price category: 0 type code, 1 percent flag, 2 unit price, 3 the price-area keys it covers
// ("#" between them), 4 bundle share t, 5 bundle rest u, 6 extras flag, 7 line code, 8 and 9 free
// texts, 10 check-box code, 11 group price.
struct CPriceCategory {
  std::string field[12];
};

class CPriceCategoryReply {
 public:
  CPriceCategoryReply() = default;
  CPriceCategoryReply(const CPriceCategoryReply&) = default;
  CPriceCategoryReply& operator=(const CPriceCategoryReply&) = default;
  virtual ~CPriceCategoryReply() = default;

  // Fills the model from the checkout reply; false when the text does not load as XML. A reply
  // object is parsed once, right after it is made.
  bool Parse(std::string xml);
  // Empties the four header texts and lists 1 to 6.
  void Clear();
  // The record of (type, price-area key); twelve empty fields when there is none.
  CPriceCategory Lookup(std::string typeCode, std::string priceAreaKey) const;
  // Whether (type, price-area key) has a record.
  bool Has(const std::string& typeCode, const std::string& priceAreaKey) const;
  // The total for the items (field 9 their price-area key), and every item's bundle flag (field
  // 10) and price (field 11). Not a number when an item's category is missing: the amount is then
  // unknown.
  double ComputeAmount(std::list<CSeatInfo>& items, std::string typeCode, std::string percentText) const;
  // ComputeAmount printed with kAmountFormat; kAmountUnknown when it cannot be given.
  std::string FormatAmount(std::string typeCode, std::string percentText, std::list<CSeatInfo>& items) const;

  std::string errorText;
  std::string serverTime;
  std::string holdSeconds;
  PairList categoryTypes;
  PairList optionCodes;
  PairList assignedSeats;  // (seat text, second value)
  std::string buyerMode;
  PairList codeListA;
  PairList codeListB;
  PairList codeListC;
  PairList holdKeys;  // (hold key, seat text or empty)
  std::map<std::string, CPriceCategory> categoriesByType;
  std::map<std::pair<std::string, std::string>, CPriceCategory> categoriesByTypeAndKey;
};

// An amount or price as the checkout prints it (kAmountFormat); false, and nothing printed, for
// a value that is not a finite number or too large for any ticket sale.
bool FormatBoundedAmount(double amount, std::string* text);
