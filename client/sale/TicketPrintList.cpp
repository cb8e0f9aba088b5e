/*
 * Reads the order reply by its tag pairs and joins seats, prices, buyers and hold keys into the
 * tickets to print. Both parts are plain data steps without shared state: the sale screen parses
 * the reply first and builds the list from its own records when it prints.
 */
#include "TicketPrintList.h"

#include <cstring>
#include <map>

#include "CheckoutProtocol.h"
#include "PrintTexts.h"
#include "VenueProtocol.h"

namespace {

// The text between open and the first close after it; with: both tags kept. False when either
// tag is missing.
bool Cut(const std::string& body, const char* open, const char* close, bool with, std::string* out, size_t from = 0,
         size_t* next = nullptr) {
  size_t start = body.find(open, from);
  if (start == std::string::npos) return false;
  size_t inner = start + std::strlen(open);
  // Searched from behind the opening tag, so an earlier closing tag is ignored.
  size_t end = body.find(close, inner);
  if (end == std::string::npos) return false;
  size_t after = end + std::strlen(close);
  *out = with ? body.substr(start, after - start) : body.substr(inner, end - inner);
  // Set only on success; on a miss neither output is touched.
  if (next) *next = after;
  return true;
}

}  // namespace

bool CTagReply::Parse(std::string body) {
  // Cut leaves its output alone on a miss, so a reused object would otherwise keep old values.
  field0.clear();
  field1.clear();
  field2.clear();
  field3.clear();
  items.clear();
  Cut(body, kOrderLimitAOpen, kOrderLimitAClose, false, &field2);
  Cut(body, kOrderLimitBOpen, kOrderLimitBClose, false, &field3);
  Cut(body, kMapDocOpen, kMapDocClose, true, &field1);
  Cut(body, kOrderErrorOpen, kOrderErrorClose, false, &field0);
  // Each hit moves this past its closing tag, and the first miss ends the loop.
  size_t at = 0;
  std::string item;
  while (Cut(body, kOrderItemOpen, kOrderItemClose, false, &item, at, &at)) items.push_back(item);
  return true;
}

void BuildTicketPrintList(CTicketPrintList* out, std::list<CSeatInfo> seats, bool priceOptionA, bool priceOptionB,
                          CShowSession session, CBuyerList buyers, CPriceCategory category,
                          CPriceCategoryReply priceReply) {
  if (!out) return;
  // One object serves all seats, so each field that differs by seat must be set on every pass.
  CTicketPrintInfo ticket;
  ticket.field[0] = session.field[1];
  ticket.field[1] = session.field[2];
  ticket.field[2] = session.field[0];
  // Hold keys by the seat the reply names, when it names any; else in the reply's order.
  std::map<std::string, std::string> keyOfSeat;
  // emplace keeps the first key when a seat is named twice.
  for (const CodePair& hold : priceReply.holdKeys)
    if (!hold.second.empty()) keyOfSeat.emplace(hold.second, hold.first);
  auto nextKey = priceReply.holdKeys.begin();
  // Copied because category is overwritten by each lookup in the loop.
  const std::string typeCode = category.field[0];
  auto buyer = buyers.buyers.begin();
  // With 3 seats, 3 buyers go one to a ticket; with 2 buyers, the first goes on all three.
  const bool buyerPerSeat = buyers.buyers.size() == seats.size();
  for (const CSeatInfo& seat : seats) {
    category = priceReply.Lookup(typeCode, seat.field9);
    ticket.field[9] = category.field[9];
    ticket.field[10] = category.field[8];
    ticket.field[3] = seat.field1;
    ticket.field[4] = seat.field2;
    ticket.field[5] = seat.field3;
    ticket.field[6] = seat.field4;
    ticket.field[7] = seat.field5.empty() ? kTicketFieldDefault : seat.field5;
    std::string price;
    if (category.field[10] == kFlagOff) {
    } else if (category.field[10] == kFlagOn) {
      price = seat.field11;
    } else {
      price = seat.field7;
    }
    if (priceOptionA) price = seat.field11;
    if (priceOptionB) price = seat.field7;
    // Tested last, so it overrides both options.
    if (seat.field10 == kFlagOn) price = kFlagOff;
    // "120.00" becomes "120", while "120.50" stays.
    size_t dot = price.find('.');
    if (dot != std::string::npos && price.compare(dot + 1, std::string::npos, kZeroDecimals) == 0) price.erase(dot);
    ticket.field[8] = price;
    if (buyer != buyers.buyers.end()) {
      ticket.field[11] = buyer->field[0];
      ticket.field[12] = buyer->field[11];
      ticket.field[13] = buyer->field[5];
      if (buyerPerSeat) ++buyer;
    }
    if (!keyOfSeat.empty()) {
      auto found = keyOfSeat.find(seat.field0);
      ticket.field[14] = found == keyOfSeat.end() ? std::string() : found->second;
    } else if (nextKey != priceReply.holdKeys.end()) {
      ticket.field[14] = (nextKey++)->first;
    } else {
      ticket.field[14].clear();
    }
    out->push_back(ticket);
  }
}
