// Texts the record query, the seat-assignment pane and the stand-in server must agree on: request
// paths and tags, body keys and formats, the markers cut out of the first record reply, and the
// answers of the assignment's pre-check. The server includes this header too. Shapes:
// docs/protocol.md.
#pragma once

#include "LayoutProtocol.h"
#include "MapProtocol.h"
#include "SaleProtocol.h"

// ---------------------------------------------------------------------------------------------
// Record query. Every value is form-encoded before it is put into its format, so no value holds
// '&' or '=' and the keys below cut a stored query back into its values.
// Keyword search: session, keyword, from time, to time, channel code, office code, page (from 1).
inline constexpr char kKeywordQueryFormat[] = "session=%s&keyword=%s&from=%s&to=%s&channel=%s&office=%s&page=%d";
inline constexpr char kQueryKeyText[] = "&keyword=";
inline constexpr char kQueryKeyFrom[] = "&from=";
inline constexpr char kQueryKeyTo[] = "&to=";
inline constexpr char kQueryKeyCode1[] = "&channel=";
inline constexpr char kQueryKeyCode2[] = "&office=";
inline constexpr char kQueryKeyPage[] = "&page=";
// Cascade search: session, area, section, seat row, item, buyer text, phone text, page. The
// area, section, row and item keys are the cascade's and the layout editor's (kKeyArea,
// kKeySeatCode1, kKeySeatCode2, kKeySeatCode3), the buyer text goes after kKeyNumberA.
inline constexpr char kCascadeQueryFormat[] = "session=%s&area=%s&section=%s&seatrow=%s&kind=%s&na=%s&phone=%s&page=%d";
inline constexpr char kQueryKeySecondText[] = "&phone=";
// The same keys as the server reads them from a form body (kFormSession, kFormArea, kFormSection,
// kFormSeatRow, kFormKind, kFormNumberA and kFormPage are shared).
inline constexpr char kFormQueryText[] = "keyword";
inline constexpr char kFormQueryFrom[] = "from";
inline constexpr char kFormQueryTo[] = "to";
inline constexpr char kFormQueryCode1[] = "channel";
inline constexpr char kFormQueryCode2[] = "office";
inline constexpr char kFormQuerySecondText[] = "phone";
// Times are sent as kPickDateFormat followed by kQueryTimeFormat: "2026-12-01 08:00:00".
inline constexpr char kQueryTimeFormat[] = " %H:%M:%S";
inline constexpr char kQueryDateScanFormat[] = "%4d-%2d-%2d %2d:%2d:%2d";
// Records a result page holds.
inline constexpr int kQueryPageSize = 6;

inline constexpr char kTagQueryFirstLoad[] = "rec-first";
inline constexpr char kQueryFirstLoadKeywordPath[] = "/assign/rec-first-keyword.do";
inline constexpr char kQueryFirstLoadCascadePath[] = "/assign/rec-first-cascade.do";
inline constexpr char kTagQuerySearch[] = "rec-results";
inline constexpr char kKeywordSearchPath[] = "/assign/rec-results-keyword.do";
inline constexpr char kCascadeSearchPath[] = "/assign/rec-results-cascade.do";

// The first reply is a record reply (LoadQueryRecords) that also carries, for the stored query,
// the office list of its channel as a pair table, and the cascade's levels: each level block holds
// the beginning of a cascade reply (message, caption, choices) that the items part completes;
// the items part alone (its own caption, then the items) completes kMessageOpenTag. The level and
// item blocks are character data of the reply, so the reply stays one document.
inline constexpr char kFirstKeywordListOpen[] = "<p>";
inline constexpr char kFirstKeywordListClose[] = "</p>";
inline constexpr char kFirstLevel1Open[] = "<lv1><![CDATA[";
inline constexpr char kFirstLevel1Close[] = "]]></lv1>";
inline constexpr char kFirstLevel2Open[] = "<lv2><![CDATA[";
inline constexpr char kFirstLevel2Close[] = "]]></lv2>";
inline constexpr char kFirstItemsOpen[] = "<!--items-->";
inline constexpr char kFirstItemsClose[] = "</lst></msg>";
inline constexpr char kFirstItemsBlockOpen[] = "<lvi><![CDATA[";
inline constexpr char kFirstItemsBlockClose[] = "]]></lvi>";

// ---------------------------------------------------------------------------------------------
// Seat assignment. The map load sends kKeySession, the record's session, kKeyRecord and the
// record's key; the seat status kKeySession and the session. Replies are told apart by the
// action text in their URL (the map load and the seat status) and by the tag each was sent with.
inline constexpr char kKeyRecord[] = "&record=";
inline constexpr char kFormRecord[] = "record";
inline constexpr char kAssignMapAction[] = "assign-map";
inline constexpr char kAssignMapPath[] = "/assign/assign-map.do";
// The status request's tag is its action text.
inline constexpr char kSeatStatusAction[] = "seat-status";
inline constexpr char kSeatStatusPath[] = "/assign/seat-status.do";
inline constexpr char kTagAssignCheck[] = "assign-check";
inline constexpr char kAssignCheckSeatsPath[] = "/assign/assign-check-seats.do";
inline constexpr char kAssignCheckQuantitiesPath[] = "/assign/assign-check-qty.do";
inline constexpr char kTagAssign[] = "assign-commit";
inline constexpr char kAssignSeatsPath[] = "/assign/assign-commit-seats.do";
inline constexpr char kAssignQuantitiesPath[] = "/assign/assign-commit-qty.do";
// Bodies: kKeyAssignRecord and the record's key first; seats after kKeySeatList, joined with
// kPieceSep; categories after kKeyCategoryList and their quantities after kKeyQuantityList in the
// same order; the chosen value's code last after kKeyAssignValue.
inline constexpr char kKeyAssignRecord[] = "record=";
inline constexpr char kKeyCategoryList[] = "&cats=";
inline constexpr char kKeyQuantityList[] = "&qty=";
inline constexpr char kKeyAssignValue[] = "&value=";
inline constexpr char kFormCategories[] = "cats";
inline constexpr char kFormAssignQuantities[] = "qty";
inline constexpr char kFormAssignValue[] = "value";
// The pre-check's answers: the message text of its reply.
inline constexpr char kCheckAnswerAsk[] = "待确认";
inline constexpr char kCheckAnswerRefused[] = "已占用";
// The map reply: the area record, the caption, the cell document (kMapDocOpen/Close) or, for an
// area sold by quantity, the quantity legend (the reply is then one document, read whole).
inline constexpr char kAreaInfoOpen[] = "<area>";
inline constexpr char kAreaInfoClose[] = "</area>";
inline constexpr char kQuantityBlockOpen[] = "<qty>";
inline constexpr char kQuantityBlockClose[] = "</qty>";
// A record's check flag that asks for the pre-check, and the other one.
inline constexpr char kRecordCheckOn[] = "已售";
inline constexpr char kRecordCheckOff[] = "可售";
// A seat given to a record is stored with this state: taken on every map of the session.
inline constexpr char kAssignedSeatState[] = "2";

namespace assign_protocol_detail {
using map_protocol_detail::kStandInBase;
using sale_protocol_detail::FormatJoins;
using sale_protocol_detail::OwnsTag;
using venue_protocol_detail::Contains;
using venue_protocol_detail::Joins;
using venue_protocol_detail::Length;
constexpr const char* kPaths[] = {kQueryFirstLoadKeywordPath, kQueryFirstLoadCascadePath, kKeywordSearchPath,
                                  kCascadeSearchPath,         kAssignMapPath,             kSeatStatusPath,
                                  kAssignCheckSeatsPath,      kAssignCheckQuantitiesPath, kAssignSeatsPath,
                                  kAssignQuantitiesPath};
// The action text occurs in the path of that index and in none of the others, nor in the base
// path.
constexpr bool OnlyIn(const char* action, size_t own) {
  if (!Contains(kPaths[own], action) || Contains(kStandInBase, action)) return false;
  for (size_t i = 0; i < sizeof(kPaths) / sizeof(kPaths[0]); ++i)
    if (i != own && Contains(kPaths[i], action)) return false;
  return true;
}
}  // namespace assign_protocol_detail

static_assert(assign_protocol_detail::FormatJoins(kKeywordQueryFormat,
                                                  {kFormSession, kFormQueryText, kFormQueryFrom, kFormQueryTo,
                                                   kFormQueryCode1, kFormQueryCode2},
                                                  kFormPage));
static_assert(assign_protocol_detail::FormatJoins(kCascadeQueryFormat,
                                                  {kFormSession, kFormArea, kFormSection, kFormSeatRow, kFormKind,
                                                   kFormNumberA, kFormQuerySecondText},
                                                  kFormPage));
static_assert(assign_protocol_detail::Joins(kQueryKeyText, "&", kFormQueryText) &&
              assign_protocol_detail::Joins(kQueryKeyFrom, "&", kFormQueryFrom) &&
              assign_protocol_detail::Joins(kQueryKeyTo, "&", kFormQueryTo) &&
              assign_protocol_detail::Joins(kQueryKeyCode1, "&", kFormQueryCode1) &&
              assign_protocol_detail::Joins(kQueryKeyCode2, "&", kFormQueryCode2) &&
              assign_protocol_detail::Joins(kQueryKeyPage, "&", kFormPage) &&
              assign_protocol_detail::Joins(kQueryKeySecondText, "&", kFormQuerySecondText) &&
              assign_protocol_detail::Joins(kKeySeatCode3, "&", kFormKind) &&
              assign_protocol_detail::Joins(kKeyNumberA, "&", kFormNumberA));
static_assert(assign_protocol_detail::Joins(kKeyRecord, "&", kFormRecord) &&
              assign_protocol_detail::Joins(kKeyAssignRecord, "", kFormRecord) &&
              assign_protocol_detail::Joins(kKeyCategoryList, "&", kFormCategories) &&
              assign_protocol_detail::Joins(kKeyQuantityList, "&", kFormAssignQuantities) &&
              assign_protocol_detail::Joins(kKeyAssignValue, "&", kFormAssignValue) &&
              assign_protocol_detail::Joins(kKeySeatList, "&", kFormIds));
static_assert(assign_protocol_detail::Length(kTagQueryFirstLoad) == 9 && assign_protocol_detail::Length(kTagQuerySearch) == 11);
// The record query's tags, each in its own paths.
static_assert(assign_protocol_detail::OwnsTag(kQueryFirstLoadKeywordPath, kTagQueryFirstLoad, {kTagQuerySearch}) &&
              assign_protocol_detail::OwnsTag(kQueryFirstLoadCascadePath, kTagQueryFirstLoad, {kTagQuerySearch}) &&
              assign_protocol_detail::OwnsTag(kKeywordSearchPath, kTagQuerySearch, {kTagQueryFirstLoad}) &&
              assign_protocol_detail::OwnsTag(kCascadeSearchPath, kTagQuerySearch, {kTagQueryFirstLoad}));
// The pane tells the map and status replies apart by these texts in their URL.
static_assert(assign_protocol_detail::kPaths[4] == kAssignMapPath && assign_protocol_detail::kPaths[5] == kSeatStatusPath);
static_assert(assign_protocol_detail::OnlyIn(kAssignMapAction, 4));
static_assert(assign_protocol_detail::OnlyIn(kSeatStatusAction, 5));
static_assert(assign_protocol_detail::OwnsTag(kAssignCheckSeatsPath, kTagAssignCheck, {kTagAssign, kAssignMapAction, kSeatStatusAction}) &&
              assign_protocol_detail::OwnsTag(kAssignCheckQuantitiesPath, kTagAssignCheck, {kTagAssign, kAssignMapAction, kSeatStatusAction}) &&
              assign_protocol_detail::OwnsTag(kAssignSeatsPath, kTagAssign, {kTagAssignCheck, kAssignMapAction, kSeatStatusAction}) &&
              assign_protocol_detail::OwnsTag(kAssignQuantitiesPath, kTagAssign, {kTagAssignCheck, kAssignMapAction, kSeatStatusAction}));
static_assert(assign_protocol_detail::Contains(kFirstItemsClose, kMessageCloseTag),
              "the items part completes a cascade reply's message");
