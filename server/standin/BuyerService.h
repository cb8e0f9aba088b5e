// The stand-in server's persons: the people the buyer form can pick through the person search,
// kept in the database (table buyer_persons) and searched a page at a time.
#pragma once

#include <string>
#include <vector>

#include <sqlite3.h>

#include "StandInServer.h"

namespace standin {

// Persons per page of a search.
inline constexpr int kBuyerPageSize = 12;

// One person: the values of kBuyerAttrNames, in that order.
struct DemoPerson {
  std::string value[14];
};
// The demo persons the table starts with (identity numbers with their check digit).
const std::vector<DemoPerson>& DemoPersons();

// Makes and fills the persons' table and the sessions' buyer modes when the server starts, and
// answers the person search; the search needs a session cookie from a login.
void AddBuyerService(StandInServer& server);

// What a session's orders take (the checkout reply's buyer mode): kFlagOn one buyer per ticket,
// kFlagOff one buyer for the order, anything else (kFlagAlt) no buyer list. The demo sessions:
// SES-1002 one per ticket, SES-2002 one for the order, the others none.
std::string SessionBuyerMode(sqlite3* db, const std::string& session);

// One buyer of an order as the client sent it, by the client's field numbers (0 name, 1 citizen
// code, 2 card number, 3 phone, 4 document type, 5 identity number, 8 buyer type, 10 flag, 13
// address).
struct OrderBuyer {
  std::string field[19];
};

// The buyers of an order, read back into their fields and checked: a reservation carries one
// buyer (name, address and an 11-digit phone) and no list; an order with printing carries no
// buyer and the list the session's buyer mode asks for (one per ticket, one, or none), each
// with a name and an identity number, no identity number twice. The message that refuses the
// order, or empty with *buyers filled.
std::string ReadOrderBuyers(sqlite3* db, const std::string& session, bool reservation, const std::string& buyerText,
                            const std::string& listText, size_t tickets, std::vector<OrderBuyer>* buyers);
// Stores the buyers with the order (inside the order's transaction), buyer i with seats[i] (the
// ticket it is for; none past the end of seats, for the buyer of the whole order).
bool StoreOrderBuyers(sqlite3* db, const std::string& orderId, const std::vector<std::string>& seats,
                      const std::vector<OrderBuyer>& buyers);

}  // namespace standin
