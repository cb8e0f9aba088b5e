// The stand-in server's replies for the session picker, the area picker and the sale screen:
// session searches with their choice lists, the areas of a session over its venue picture, the
// pictures themselves, price lists of areas sold by quantity and seat maps with the seats' states.
#pragma once

#include "StandInServer.h"

namespace standin {

// Every request but the picture's needs a session cookie from a login. The sale tables are made
// and filled when the server starts (AddVenueService does the same; either is enough).
void AddSaleService(StandInServer& server);

}  // namespace standin
