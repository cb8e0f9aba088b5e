// Addresses of the server's pages that the main window shell opens; the stand-in server
// includes this header too. No platform types here: both sides build it.
#pragma once

// The home page and the keep-alive page, below the server base URL.
inline constexpr char kHomePagePath[] = "/home.do";
inline constexpr char kKeepAlivePath[] = "/keepalive/alive.do";
static_assert(sizeof(kKeepAlivePath) - 1 == 19, "the keep-alive path has 19 characters");

// Put between the server base URL and a function's relative page address.
inline constexpr char kPathSeparator[] = "/";

// Function targets that open native modules; also the tab names of those modules. The server's
// function lists name them.
inline constexpr char kSaleScreenTarget[] = "TicketSale";
inline constexpr char kSeatAssignTarget[] = "SeatAssign";

// Server pages that the demo function lists name (relative to the server base URL).
inline constexpr char kOrderQueryPage[] = "order/query.do";
inline constexpr char kVenueLayoutsPage[] = "venue/layouts.do";
inline constexpr char kPriceLevelsPage[] = "venue/pricelevels.do";
