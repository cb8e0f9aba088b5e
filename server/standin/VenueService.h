// The stand-in server's replies for the seat-map windows, the session picker and the query
// pages: session catalogs and pages, code lists, record queries, cascades, area records,
// legends, summaries, exports and the seat maps of the demo halls.
#pragma once

#include "StandInServer.h"

namespace standin {

// Every request needs a session cookie from a login; without one the reply is a plain text
// that no loader takes for a reply.
void AddVenueService(StandInServer& server);

// The plain-text answer to a request without a valid session.
inline constexpr char kNotLoggedInText[] = "not logged in";

}  // namespace standin
