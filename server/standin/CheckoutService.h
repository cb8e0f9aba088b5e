// The stand-in server's checkout: the checkout data of a selection (server time, hold time,
// buyer mode, code lists, price categories with bundles), the holds it puts on the seats for the
// operator until an expiry on the server's clock, orders checked against those holds and the
// server's own computation of the amount, stored with their tickets, releases and the seat
// detail. Holds, orders and tickets live in the server's SQLite file.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "StandInServer.h"

struct sqlite3;

namespace standin {

// Every request needs the session cookie of a login. The tables are made and filled (demo
// categories and lists) when the server starts.
void AddCheckoutService(StandInServer& server);

// The seats of a seat-map area that unexpired holds or reservations take, as (row, column); the
// sold ones are in the sale tables. Empty when the checkout tables do not exist.
std::set<std::pair<int, int>> CheckoutTakenSeats(sqlite3* db, const std::string& session, const std::string& area,
                                                 long long now);
// How many tickets of a price-area key of a quantity area are left for a session: what the stock
// holds (sold tickets have left it) less unexpired holds and reservations.
int QuantityLeft(sqlite3* db, const std::string& session, const std::string& area, const std::string& priceArea,
                 int available, long long now);

}  // namespace standin
