// The stand-in server's print-data requests of the ticket print dialog: for tickets of a stored
// order that the operator sold, the grid template with the job values (grid mode) or the
// device's templates (device mode); each request answered is kept as a print job.
#pragma once

#include <string>

#include "StandInServer.h"

namespace standin {

// The orders and their tickets are the checkout's (checkout_orders, checkout_tickets); the
// jobs, the codes' keys and the print settings are this service's own tables, made when the
// server starts. Settings of print_settings (name, value 1 or 0): server_codes makes the server
// give every ticket's code itself (list 2) instead of leaving the codes to the client; for tests
// of what a faulty server sends, numbers_short leaves the last ticket's number out of the list
// and numbers_unterminated the separator after the last number.
void AddPrintService(StandInServer& server);

}  // namespace standin
