// Texts the seat-layout editor, its seat edit, move and copy dialogs and the stand-in server
// must agree on: request paths and tags, body keys, the layout reply's markers and the XPaths
// of its header. The server includes this header too. Shapes: docs/protocol.md.
#pragma once

#include "VenueProtocol.h"

// A layout key that starts with this is a session's own (composed) layout: the editor uses the
// second paths and sends the key as the body fragment it is, after kKeyVenue and the area key.
// A composed key: kComposedLayoutPrefix source layout kKeyHeaderField7 hall kKeySessionRef
// session kKeyLayout layout kComposedPiece5 rows kComposedPiece6 columns.
inline constexpr char kComposedLayoutPrefix[] = "&source=";
inline constexpr char kComposedPiece5[] = "&rows=";
inline constexpr char kComposedPiece6[] = "&cols=";

// Requests; each path holds its own tag and no other's. Mode 0 (a hall's layout) uses the first
// path, mode 1 (a session's layout) the second.
inline constexpr char kTagLoadLayout[] = "layout-load";
inline constexpr char kLayoutLoadPath[] = "/layout/hall/layout-load.do";
inline constexpr char kComposedLayoutLoadPath[] = "/layout/session/layout-load.do";
inline constexpr char kTagSendSeats[] = "seats-send";
inline constexpr char kSendSeatsPath[] = "/layout/hall/seats-send.do";
inline constexpr char kComposedSendSeatsPath[] = "/layout/session/seats-send.do";
inline constexpr char kTagMoveSeats[] = "seat-move";
inline constexpr char kMoveSeatsPath[] = "/layout/hall/seat-move.do";
inline constexpr char kComposedMoveSeatsPath[] = "/layout/session/seat-move.do";
inline constexpr char kTagCopySeats[] = "seat-copy";
inline constexpr char kCopySeatsPath[] = "/layout/hall/seat-copy.do";
inline constexpr char kComposedCopySeatsPath[] = "/layout/session/seat-copy.do";
// The seat edit dialog's three list levels and its save.
inline constexpr char kTagSeatLists[] = "seat-levels";
inline constexpr char kSeatListsPath[] = "/layout/hall/seat-levels.do";
inline constexpr char kComposedSeatListsPath[] = "/layout/session/seat-levels.do";
inline constexpr char kTagSeatLevel2[] = "seat-level2";
inline constexpr char kSeatLevel2Path[] = "/layout/hall/seat-level2.do";
inline constexpr char kComposedSeatLevel2Path[] = "/layout/session/seat-level2.do";
inline constexpr char kTagSeatLevel3[] = "seat-lv3";
inline constexpr char kSeatLevel3Path[] = "/layout/hall/seat-lv3.do";
inline constexpr char kComposedSeatLevel3Path[] = "/layout/session/seat-lv3.do";
inline constexpr char kTagSaveSeat[] = "seat-save";
inline constexpr char kNewSeatPath[] = "/layout/hall/seat-save-new.do";
inline constexpr char kSaveSeatPath[] = "/layout/hall/seat-save.do";
inline constexpr char kComposedSaveSeatPath[] = "/layout/session/seat-save.do";

// Body keys. Every value is form-encoded before it is joined; lists are pieces each followed by
// its separator (kIdSeparator, kPieceSep, or the one ending kCellPositionFormat).
inline constexpr char kKeyVenue[] = "area=";             // first piece: the area key
inline constexpr char kKeyLayoutCode[] = "&layout=";     // a hall's layout key after the area
inline constexpr char kKeySendLayout[] = "layout=";      // first piece of the send
inline constexpr char kKeyLayout[] = "&layout=";         // header field 8
inline constexpr char kKeyHeaderField7[] = "&hall=";     // header field 7: the hall's key
inline constexpr char kKeySessionRef[] = "&sesref=";     // header field 15: the session's key
inline constexpr char kKeySeatList[] = "&ids=";          // seat ids
inline constexpr char kKeyFreeTargets[] = "&free=";      // the targets of a move that are empty
inline constexpr char kKeyCopyOption[] = "&option=";     // 0: copies raise number A, 1: number B
inline constexpr char kKeyNumberA[] = "&na=";
inline constexpr char kKeyNumberB[] = "&nb=";
inline constexpr char kKeySeatNumber[] = "number=";      // first piece of the save: number A
inline constexpr char kKeySeatCode3[] = "&kind=";        // the leaf code: the seat's kind
inline constexpr char kKeySeatState[] = "&state=";
inline constexpr char kKeyLevel1Code[] = "section=";     // first piece of the level-2 lists
inline constexpr char kKeyLevel2Code[] = "seatrow=";     // first piece of the level-3 lists
// A new seat of a session's layout says so with this piece.
inline constexpr char kComposedNewSeatPiece[] = "&new=1";
// The same keys as the server reads them from a form body (kFormArea, kFormSection and
// kFormSeatRow are in VenueProtocol.h).
inline constexpr char kFormLayout[] = "layout";
inline constexpr char kFormHall[] = "hall";
inline constexpr char kFormSessionRef[] = "sesref";
inline constexpr char kFormSource[] = "source";
inline constexpr char kFormRows[] = "rows";
inline constexpr char kFormColumns[] = "cols";
inline constexpr char kFormIds[] = "ids";
inline constexpr char kFormPositions[] = "pos";
inline constexpr char kFormFree[] = "free";
inline constexpr char kFormOption[] = "option";
inline constexpr char kFormNumberA[] = "na";
inline constexpr char kFormNumberB[] = "nb";
inline constexpr char kFormNumber[] = "number";
inline constexpr char kFormKind[] = "kind";
inline constexpr char kFormState[] = "state";
inline constexpr char kFormNew[] = "new";

// Separators and the formats of positions: a cell position of a move or copy carries its own
// separator; the seat edit dialog sends one position without it.
inline constexpr char kIdSeparator[] = ",";
inline constexpr char kCellPositionFormat[] = "%d:%d,";
inline constexpr char kSeatPositionFormat[] = "%d:%d";
inline constexpr char kPositionJoin[] = ":";
// The state of a copy: sellable (the source seat is free) or not.
inline constexpr char kCopyFlagSet[] = "Y";
inline constexpr char kCopyFlagClear[] = "N";

// The layout reply: <msg> header </msg>, the legend of seat kinds <tiers> ... </tiers>, the
// caption <capt> ... </capt> and right after it the cell document <gridoc> ... </gridoc>. The
// editor cuts the document from 7 characters after the start of kLayoutDocStart.
inline constexpr char kLayoutDocStart[] = "</capt><grid";
inline constexpr size_t kLayoutDocSkip = 7;
// The header's elements, in the order the editor reads them (header fields 5, 6, 0, 7, 8, 3,
// 4, 1, 9, 10, 11, 12, 13, 15 and 7 again).
inline constexpr const char* kLayoutHeaderPaths[15] = {
    "/msg/placeName", "/msg/infoTxt", "/msg/layName", "/msg/hallNo", "/msg/layout",
    "/msg/rows",      "/msg/cols",    "/msg/venue",   "/msg/seatCnt", "/msg/changed",
    "/msg/floor",     "/msg/areaNm",  "/msg/source",  "/msg/sesRef", "/msg/hallNo"};
inline constexpr int kLayoutHeaderFields[15] = {5, 6, 0, 7, 8, 3, 4, 1, 9, 10, 11, 12, 13, 15, 7};
// The same elements as the server writes them, by header field (fields 2 and 14 have none).
inline constexpr const char* kLayoutHeaderElements[16] = {
    "layName", "venue", nullptr, "rows",   "cols",  "placeName", "infoTxt", "hallNo",
    "layout",  "seatCnt", "changed", "floor", "areaNm", "source", nullptr,   "sesRef"};

namespace layout_protocol_detail {
using venue_protocol_detail::Contains;
using venue_protocol_detail::Length;
constexpr const char* kTags[] = {kTagLoadLayout, kTagSendSeats, kTagMoveSeats, kTagCopySeats,
                                 kTagSeatLists,  kTagSeatLevel2, kTagSeatLevel3, kTagSaveSeat};
constexpr bool SameText(const char* a, const char* b) {
  size_t n = Length(a);
  if (n != Length(b)) return false;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
// The path holds its own tag and no other tag of these requests.
constexpr bool OwnTagOnly(const char* path, const char* tag) {
  if (!Contains(path, tag)) return false;
  for (const char* other : kTags) {
    if (!SameText(other, tag) && Contains(path, other) && !Contains(tag, other)) return false;
  }
  return true;
}
constexpr bool HeaderPathsNameTheirElements() {
  for (int i = 0; i < 15; ++i) {
    const char* element = kLayoutHeaderElements[kLayoutHeaderFields[i]];
    if (!element) return false;
    const char* path = kLayoutHeaderPaths[i];
    const char lead[] = "/msg/";
    for (int j = 0; j < 5; ++j)
      if (path[j] != lead[j]) return false;
    if (!SameText(path + 5, element)) return false;
  }
  return true;
}
}  // namespace layout_protocol_detail

static_assert(layout_protocol_detail::Length(kComposedLayoutPrefix) == 8, "the editor compares 8 characters");
static_assert(layout_protocol_detail::Length(kTagLoadLayout) == 11);
static_assert(layout_protocol_detail::Length(kTagSendSeats) == 10);
static_assert(layout_protocol_detail::Length(kTagMoveSeats) == 9);
static_assert(layout_protocol_detail::Length(kTagSeatLists) == 11);
static_assert(layout_protocol_detail::Length(kTagSeatLevel2) == 11);
static_assert(layout_protocol_detail::Length(kTagSeatLevel3) == 8);
static_assert(layout_protocol_detail::Length(kLayoutDocStart) == 12, "the editor finds 12 characters");
static_assert(layout_protocol_detail::Contains(kLayoutDocStart, "<grid") &&
              layout_protocol_detail::Length(kLayoutDocStart) - kLayoutDocSkip == 5 &&
              layout_protocol_detail::Contains(kMapDocOpen, kLayoutDocStart + kLayoutDocSkip),
              "the cut starts at the document's own open tag");
static_assert(layout_protocol_detail::Contains(kLayoutDocStart, kMapCaptionClose), "the caption closes right before");
static_assert(kCellPositionFormat[layout_protocol_detail::Length(kCellPositionFormat) - 1] == kIdSeparator[0] &&
              layout_protocol_detail::Length(kIdSeparator) == 1 && layout_protocol_detail::SameText(kPieceSep, kIdSeparator),
              "a position ends with the separator the lists share");
static_assert(layout_protocol_detail::Length(kCopyFlagSet) <= 3 && layout_protocol_detail::Length(kCopyFlagClear) <= 3);
static_assert(layout_protocol_detail::HeaderPathsNameTheirElements(), "each XPath names its header element");
static_assert(layout_protocol_detail::Length(kLayoutHeaderPaths[0]) == 14 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[1]) == 12 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[2]) == 12 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[3]) == 11 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[4]) == 11 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[5]) == 9 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[6]) == 9 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[7]) == 10 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[8]) == 12 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[9]) == 12 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[10]) == 10 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[11]) == 11 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[12]) == 11 &&
              layout_protocol_detail::Length(kLayoutHeaderPaths[13]) == 11 &&
              layout_protocol_detail::SameText(kLayoutHeaderPaths[14], kLayoutHeaderPaths[3]),
              "the header's XPath lengths");
static_assert(layout_protocol_detail::OwnTagOnly(kLayoutLoadPath, kTagLoadLayout) &&
              layout_protocol_detail::OwnTagOnly(kComposedLayoutLoadPath, kTagLoadLayout) &&
              layout_protocol_detail::OwnTagOnly(kSendSeatsPath, kTagSendSeats) &&
              layout_protocol_detail::OwnTagOnly(kComposedSendSeatsPath, kTagSendSeats) &&
              layout_protocol_detail::OwnTagOnly(kMoveSeatsPath, kTagMoveSeats) &&
              layout_protocol_detail::OwnTagOnly(kComposedMoveSeatsPath, kTagMoveSeats) &&
              layout_protocol_detail::OwnTagOnly(kCopySeatsPath, kTagCopySeats) &&
              layout_protocol_detail::OwnTagOnly(kComposedCopySeatsPath, kTagCopySeats) &&
              layout_protocol_detail::OwnTagOnly(kSeatListsPath, kTagSeatLists) &&
              layout_protocol_detail::OwnTagOnly(kComposedSeatListsPath, kTagSeatLists) &&
              layout_protocol_detail::OwnTagOnly(kSeatLevel2Path, kTagSeatLevel2) &&
              layout_protocol_detail::OwnTagOnly(kComposedSeatLevel2Path, kTagSeatLevel2) &&
              layout_protocol_detail::OwnTagOnly(kSeatLevel3Path, kTagSeatLevel3) &&
              layout_protocol_detail::OwnTagOnly(kComposedSeatLevel3Path, kTagSeatLevel3) &&
              layout_protocol_detail::OwnTagOnly(kNewSeatPath, kTagSaveSeat) &&
              layout_protocol_detail::OwnTagOnly(kSaveSeatPath, kTagSaveSeat) &&
              layout_protocol_detail::OwnTagOnly(kComposedSaveSeatPath, kTagSaveSeat),
              "each path holds its own tag only");
static_assert(venue_protocol_detail::Joins(kKeyVenue, "", kFormArea) && venue_protocol_detail::Joins(kKeyLayoutCode, "&", kFormLayout) &&
              venue_protocol_detail::Joins(kKeySendLayout, "", kFormLayout) && venue_protocol_detail::Joins(kKeyLayout, "&", kFormLayout) &&
              venue_protocol_detail::Joins(kKeyHeaderField7, "&", kFormHall) &&
              venue_protocol_detail::Joins(kKeySessionRef, "&", kFormSessionRef) &&
              venue_protocol_detail::Joins(kComposedLayoutPrefix, "&", kFormSource) &&
              venue_protocol_detail::Joins(kComposedPiece5, "&", kFormRows) &&
              venue_protocol_detail::Joins(kComposedPiece6, "&", kFormColumns) &&
              venue_protocol_detail::Joins(kKeySeatNames, "&", kFormSeats) && venue_protocol_detail::Joins(kKeySeatList, "&", kFormIds) &&
              venue_protocol_detail::Joins(kKeyPositions, "&", kFormPositions) &&
              venue_protocol_detail::Joins(kKeyFreeTargets, "&", kFormFree) &&
              venue_protocol_detail::Joins(kKeyCopyOption, "&", kFormOption) &&
              venue_protocol_detail::Joins(kKeyNumberA, "&", kFormNumberA) &&
              venue_protocol_detail::Joins(kKeyNumberB, "&", kFormNumberB) &&
              venue_protocol_detail::Joins(kKeySeatNumber, "", kFormNumber) &&
              venue_protocol_detail::Joins(kKeySeatCode3, "&", kFormKind) &&
              venue_protocol_detail::Joins(kKeySeatState, "&", kFormState) &&
              venue_protocol_detail::Joins(kKeyLevel1Code, "", kFormSection) &&
              venue_protocol_detail::Joins(kKeyLevel2Code, "", kFormSeatRow),
              "the body pieces are built from the server's key names");
