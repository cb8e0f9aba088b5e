// A buyer: the person for whom tickets are ordered or reserved, entered in the buyer form, picked
// from the server's person search or collected one per ticket; and a list of buyers with the
// paging header of a search reply. Both give the buyer texts that an order carries.
#pragma once

#include <list>
#include <string>

#include "BuyerProtocol.h"

// Fields: 0 name, 1 citizen code (kBuyerCodeA or kBuyerCodeB), 2 card number (digits), 3 phone,
// 4 document type code, 5 identity number, 6 payment code, 7 its name, 8 buyer type code, 9 its
// name, 10 the new-record flag (kFlagOn in a new record), 11 the document type's name, 12 note,
// 13 address, 14 to 18 what only the server's person records carry (gender, e-mail, member
// level, date of registration, the server's note).
struct CBuyerInfo {
  CBuyerInfo() { Clear(); }
  // A new record: every field empty, field 10 kFlagOn.
  void Clear();
  // The buyer text of an order for one buyer, and of one buyer of a named-buyer list. Every field
  // is escaped (EscapeBuyerField), so the separators in a field never split it.
  std::string Format() const;
  std::string FormatShort() const;

  std::string field[kBuyerFieldCount];
};

class CBuyerList {
 public:
  CBuyerList() = default;
  CBuyerList(const CBuyerList&) = default;
  CBuyerList& operator=(const CBuyerList&) = default;
  virtual ~CBuyerList() = default;

  // Appends the persons of a search reply (elements named kBuyerElementName below kBuyerListPath)
  // and takes its page count and row count; false, with nothing changed, when the text does not
  // load. The list is not emptied first.
  bool Parse(std::string xml);
  // Every buyer's FormatShort text in order, joined by kRecordSep.
  std::string Join() const;

  std::list<CBuyerInfo> buyers;
  std::string totalPages;
  std::string totalRows;
};
