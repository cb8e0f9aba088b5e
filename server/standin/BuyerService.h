// The stand-in server's persons: the people the buyer form can pick through the person search,
// kept in the database (table buyer_persons) and searched a page at a time.
#pragma once

#include <string>
#include <vector>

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

// Makes and fills the persons' table when the server starts, and answers the person search;
// the search needs a session cookie from a login.
void AddBuyerService(StandInServer& server);

}  // namespace standin
