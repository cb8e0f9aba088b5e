// Texts the seat-map windows, the query pages and the stand-in server must agree on: the names
// of the grid control's cell documents and cell attributes, and the paths, tags and body keys
// of the query pages' requests. The server includes this header too. Shapes: docs/protocol.md.
#pragma once

#include "ReplyTexts.h"

// The cell document of a seat map inside a reply (the grid control's document, its root element
// included; formats in docs/grid-documents.md).
inline constexpr char kMapDocOpen[] = "<gridoc>";
inline constexpr char kMapDocClose[] = "</gridoc>";

// Named cell attributes of a seat cell. A cell whose kind is the off flag holds no seat.
inline constexpr char kCellAttrKind[] = "k";
inline constexpr char kSeatAttrState[] = "st";  // the off flag: free
// Fields 0 to 9 of a seat record, in order: seat key, area name, row text, seat text, floor,
// seat caption, category name, list price, state, price-area key. A seat layout's cells use the
// same names for its own values: fields 2 to 4 the section, row and kind codes, 5 and 6 numbers
// A and B, 7 the limit of number B, 9 the kind its legend counts by.
inline constexpr const char* kSeatAttrNames[10] = {"sid", "an", "rn", "sn", "fl", "sc", "cn", "lp", kSeatAttrState,
                                                   kSeatAttrPriceArea};

// The caption of a seat map or layout inside a reply, and what the windows put after it.
inline constexpr char kMapCaptionOpen[] = "<capt>";
inline constexpr char kMapCaptionClose[] = "</capt>";
inline constexpr char kMapCaptionSuffix[] = "  ";

// Body keys; every value after a key is form-encoded before it is joined.
inline constexpr char kKeySession[] = "session=";
// Seat keys or ids, each followed by its separator; cell positions of a layout.
inline constexpr char kKeySeatNames[] = "&seats=";
inline constexpr char kKeyPositions[] = "&pos=";
// Between the pieces of one value that lists several (a copy's numbers and codes).
inline constexpr char kPieceSep[] = ",";
inline constexpr char kKeyArea[] = "&area=";
inline constexpr char kKeySeatCode1[] = "&section=";
inline constexpr char kKeySeatCode2[] = "&seatrow=";
inline constexpr char kKeyFirstChoice[] = "first=";
// The same keys as the server reads them from a form body.
inline constexpr char kFormSession[] = "session";
inline constexpr char kFormArea[] = "area";
inline constexpr char kFormSection[] = "section";
inline constexpr char kFormSeatRow[] = "seatrow";
// The seats of kKeySeatNames (the layout editor's and the checkout's requests).
inline constexpr char kFormSeats[] = "seats";
inline constexpr char kFormFirst[] = "first";

// The query pages' requests: each path holds its own tag and no other's.
inline constexpr char kTagSecondChoices[] = "choice";
inline constexpr char kSecondChoicesPath[] = "/query/choice.do";
inline constexpr char kTagLevel1[] = "cascade-region";
inline constexpr char kLevel1Path[] = "/query/cascade-region.do";
inline constexpr char kTagLevel2[] = "cascade-section";
inline constexpr char kLevel2Path[] = "/query/cascade-section.do";
inline constexpr char kTagLevel3[] = "cascade-seatrow";
inline constexpr char kLevel3Path[] = "/query/cascade-seatrow.do";

// Reference data and seat maps the stand-in server answers (bodies: kKeySession, then kKeyArea
// where an area is meant; the session page also takes kKeyPage).
inline constexpr char kKeyPage[] = "&page=";
inline constexpr char kFormPage[] = "page";
inline constexpr char kSessionCatalogPath[] = "/session/catalog.do";
inline constexpr char kSessionPagePath[] = "/session/page.do";
inline constexpr char kCodeTablePath[] = "/reference/codes.do";
inline constexpr char kQueryRecordsPath[] = "/query/records.do";
inline constexpr char kAreaInfoPath[] = "/venue/area.do";
inline constexpr char kSeatMapPath[] = "/venue/seatmap.do";
inline constexpr char kLegendPath[] = "/venue/legend.do";
// The session seat map's summary (its other requests are in MapProtocol.h).
inline constexpr char kSummaryPath[] = "/venue/summary.do";

namespace venue_protocol_detail {
constexpr size_t Length(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}
constexpr bool Contains(const char* text, const char* part) {
  size_t n = Length(text), m = Length(part);
  for (size_t i = 0; i + m <= n; ++i) {
    size_t j = 0;
    while (j < m && text[i + j] == part[j]) ++j;
    if (j == m) return true;
  }
  return false;
}
// piece == lead + key + "="
constexpr bool Joins(const char* piece, const char* lead, const char* key) {
  size_t a = Length(lead), b = Length(key);
  if (Length(piece) != a + b + 1 || piece[a + b] != '=') return false;
  for (size_t i = 0; i < a; ++i)
    if (piece[i] != lead[i]) return false;
  for (size_t i = 0; i < b; ++i)
    if (piece[a + i] != key[i]) return false;
  return true;
}
}  // namespace venue_protocol_detail
static_assert(venue_protocol_detail::Joins(kKeySession, "", kFormSession));
static_assert(venue_protocol_detail::Joins(kKeyArea, "&", kFormArea));
static_assert(venue_protocol_detail::Joins(kKeySeatCode1, "&", kFormSection));
static_assert(venue_protocol_detail::Joins(kKeySeatCode2, "&", kFormSeatRow));
static_assert(venue_protocol_detail::Joins(kKeyFirstChoice, "", kFormFirst));
static_assert(venue_protocol_detail::Length(kMapDocClose) == 9, "the layout editor cuts 9 characters");
static_assert(venue_protocol_detail::Length(kMapCaptionOpen) == 6 && venue_protocol_detail::Length(kMapCaptionClose) == 7 &&
              venue_protocol_detail::Length(kMapCaptionSuffix) == 2, "the map windows cut and add these lengths");
static_assert(venue_protocol_detail::Length(kTagSecondChoices) == 6);
static_assert(venue_protocol_detail::Length(kTagLevel1) == 14);
static_assert(venue_protocol_detail::Length(kTagLevel2) == 15);
static_assert(venue_protocol_detail::Length(kTagLevel3) == 15);
static_assert(venue_protocol_detail::Contains(kSecondChoicesPath, kTagSecondChoices));
static_assert(venue_protocol_detail::Contains(kLevel1Path, kTagLevel1) &&
              !venue_protocol_detail::Contains(kLevel1Path, kTagLevel2) &&
              !venue_protocol_detail::Contains(kLevel1Path, kTagLevel3));
static_assert(venue_protocol_detail::Contains(kLevel2Path, kTagLevel2) &&
              !venue_protocol_detail::Contains(kLevel2Path, kTagLevel1) &&
              !venue_protocol_detail::Contains(kLevel2Path, kTagLevel3));
static_assert(venue_protocol_detail::Contains(kLevel3Path, kTagLevel3) &&
              !venue_protocol_detail::Contains(kLevel3Path, kTagLevel1) &&
              !venue_protocol_detail::Contains(kLevel3Path, kTagLevel2));
