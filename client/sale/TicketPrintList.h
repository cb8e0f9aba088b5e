// The order reply's values and the tickets the sale screen hands to the print dialog.
#pragma once

#include <list>
#include <string>

#include "BuyerRecords.h"
#include "PriceCategory.h"
#include "SharedRecords.h"

// Values cut from the order reply by their tag pairs.
class CTagReply {
 public:
  virtual ~CTagReply() = default;

  // Every value is the text between its opening tag and the first closing tag after it (the
  // cell document with both tags); a value whose tags are not both there stays empty. Always
  // true: an order reply without the error tags is one without an error.
  bool Parse(std::string body);

  std::string field0;  // the error text; empty when the order succeeded
  std::string field1;  // the new cell document of the seat map
  std::string field2;  // the new first limit text
  std::string field3;  // the new second limit text
  std::list<std::string> items;  // the order keys, in reply order
};

// One ticket to print: 0 and 1 the session's show and hall, 2 the session key, 3 the area's
// name, 4 to 6 the seat's printed texts, 7 its number, 8 the price, 9 and 10 the category's
// texts, 11 to 13 the buyer, 14 the ticket's hold key.
struct CTicketPrintInfo {
  std::string field[15];
};
using CTicketPrintList = std::list<CTicketPrintInfo>;

// One ticket per seat, in the seats' order. Every ticket's category is looked up with the chosen
// category's type code; a seat's price text follows the category's print code and the two price
// options (B wins), a free bundle share prints kFlagOff, and two zero decimals are cut. Buyers go
// one to a ticket when there is one per seat, else the first to every ticket. Hold keys go to
// the ticket of their seat where the reply names seats, else in order; a ticket without its own
// key gets none.
void BuildTicketPrintList(CTicketPrintList* out, std::list<CSeatInfo> seats, bool priceOptionA, bool priceOptionB,
                          CShowSession session, CBuyerList buyers, CPriceCategory category,
                          CPriceCategoryReply priceReply);
