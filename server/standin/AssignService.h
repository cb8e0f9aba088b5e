// The stand-in server's side of seat assignment: the record query's first loads and searches,
// and the assignment pane's map, seat status, pre-check and assignment (AssignData keeps the
// records and what they were given).
#pragma once

#include "StandInServer.h"

namespace standin {

void AddAssignService(StandInServer& server);

}  // namespace standin
