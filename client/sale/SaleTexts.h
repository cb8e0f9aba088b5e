// Fixed texts of the ticket sale windows. Paths, tags and body keys shared with the server are
// in client/foundation/VenueProtocol.h.
#pragma once

// Captions of the cascade page's second and third levels when the server names none.
inline constexpr char kLevel2DefaultCaption[] = "区段";
inline constexpr char kLevel3DefaultCaption[] = "排号";
