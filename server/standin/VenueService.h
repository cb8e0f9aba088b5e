// The stand-in server's replies for the seat-map windows, the session picker and the query
// pages: session catalogs and pages, code lists, record queries, cascades, area records,
// legends, summaries, exports and the seat maps of the demo halls.
#pragma once

#include "ServiceReplies.h"
#include "StandInServer.h"

namespace standin {

// Every request needs a session cookie from a login; without one the reply is a plain text
// that no loader takes for a reply. The sale tables are made and filled when the server starts.
void AddVenueService(StandInServer& server);

}  // namespace standin
