// Texts the session seat map, the price-level map and the stand-in server must agree on: request
// paths, the action texts that tell their replies apart, body keys, the markers cut out of the
// map replies and the cell attributes and styles the windows write. The server includes this
// header too. Shapes: docs/protocol.md.
#pragma once

#include "LayoutProtocol.h"
#include "SaleProtocol.h"

// ---------------------------------------------------------------------------------------------
// Body keys (kKeySession, kKeyArea, kKeyLayout, kKeySessionRef and kKeySeatList are shared with
// the other windows). Every value is form-encoded before it is joined; a seat list is kKeySeatList
// followed by kPieceSep and a seat key for every seat.
inline constexpr char kKeyAreaKind[] = "&areakind=";
inline constexpr char kKeyCategory[] = "category=";
// Stands for kKeyCategory and a code in a request that clears the seats' category.
inline constexpr char kCategoryClearPiece[] = "clear=1";
inline constexpr char kKeyPriceLevel[] = "level=";
// The same keys as the server reads them from a form body.
inline constexpr char kFormAreaKind[] = "areakind";
inline constexpr char kFormCategory[] = "category";
inline constexpr char kFormClear[] = "clear";
inline constexpr char kFormPriceLevel[] = "level";

// ---------------------------------------------------------------------------------------------
// The session seat map's requests, told apart by the action text in the URL of each reply.
inline constexpr char kSeatMapLoadPath[] = "/venue/session-map.do";
inline constexpr char kSeatMapLoadAction[] = "session-map";
inline constexpr char kCategoryAssignPath[] = "/venue/category-assign.do";
inline constexpr char kCategoryAssignAction[] = "category-assign";
inline constexpr char kTagAssignCategory[] = "category-assign";
// kSummaryPath is in VenueProtocol.h.
inline constexpr char kSummaryAction[] = "summary";
inline constexpr char kTagSummary[] = "summary";
inline constexpr char kExportListPath[] = "/venue/export.do";
inline constexpr char kExportListAction[] = "export";
inline constexpr char kTagExportList[] = "export";

// The price-level map's requests, and the server page of an area sold by quantity: its address
// is the base URL, kPriceLevelPagePath, the session key, kKeyArea and the area key, kKeyAreaKind
// and the area's kind, kKeyLayout and the layout (every value form-encoded).
inline constexpr char kPriceMapLoadPath[] = "/venue/level-map.do";
inline constexpr char kPriceMapLoadAction[] = "level-map";
inline constexpr char kPriceLevelAssignPath[] = "/venue/level-assign.do";
inline constexpr char kPriceLevelAssignAction[] = "level-assign";
inline constexpr char kTagAssignPriceLevel[] = "level-assign";
inline constexpr char kPriceLevelPage[] = "/venue/level-page.do";
inline constexpr char kPriceLevelPagePath[] = "/venue/level-page.do?session=";

// ---------------------------------------------------------------------------------------------
// A map reply: the message, the session's titles, the map's size and area name, the caption,
// the cell document, then kMapLegendStart and the legend block (ParseLegend's form).
inline constexpr char kMapTitle1Open[] = "<show>";
inline constexpr char kMapTitle1Close[] = "</show>";
inline constexpr char kMapTitle2Open[] = "<hall>";
inline constexpr char kMapTitle2Close[] = "</hall>";
inline constexpr char kMapTitle4Open[] = "<day>";
inline constexpr char kMapTitle4Close[] = "</day>";
inline constexpr char kMapRowsOpen[] = "<rows>";
inline constexpr char kMapRowsClose[] = "</rows>";
inline constexpr char kMapColsOpen[] = "<cols>";
inline constexpr char kMapColsClose[] = "</cols>";
inline constexpr char kMapAreaOpen[] = "<areaname>";
inline constexpr char kMapAreaClose[] = "</areaname>";
inline constexpr char kMapLegendStart[] = "<!--legend-->";
// A category assignment's reply carries the value written into the cells' style.
inline constexpr char kValueOpenTag[] = "<value>";
inline constexpr char kValueCloseTag[] = "</value>";

// Cells of the session seat map: the category code, and the caption style of a seat that has a
// category (the value between the two pieces is the category's colour). The price-level map's
// cells take the level's colour the same way, and their data text is the seat's label, ':' and
// the level's item text (its name, kLevelItemSep1, its price, kLevelItemSep2).
inline constexpr char kCategoryAttr[] = "cat";
inline constexpr char kCategoryStyleHead[] = "bold:1;color:";
inline constexpr char kCategoryStyleTail[] = "";
inline constexpr char kLevelStyleHead[] = "bold:1;color:";
inline constexpr char kLevelStyleTail[] = "";
inline constexpr char kLevelItemSep1[] = "（";
inline constexpr char kLevelItemSep2[] = "元）";
inline constexpr char kLevelDataSep[] = ":";

namespace map_protocol_detail {
using sale_protocol_detail::OwnsTag;
using venue_protocol_detail::Contains;
using venue_protocol_detail::Joins;
// The stand-in server's base path (kServerBasePath), which every URL starts with.
inline constexpr char kStandInBase[] = "/boxoffice";
}  // namespace map_protocol_detail

static_assert(venue_protocol_detail::Joins(kKeyAreaKind, "&", kFormAreaKind));
static_assert(venue_protocol_detail::Joins(kKeyCategory, "", kFormCategory));
static_assert(venue_protocol_detail::Joins(kKeyPriceLevel, "", kFormPriceLevel));
static_assert(venue_protocol_detail::Contains(kCategoryClearPiece, kFormClear) &&
              !venue_protocol_detail::Contains(kCategoryClearPiece, "&"));
static_assert(venue_protocol_detail::Contains(kPriceLevelPagePath, kPriceLevelPage));
// Each window's action texts: every path holds its own and none of the window's others, and the
// base path holds none.
static_assert(map_protocol_detail::OwnsTag(kSeatMapLoadPath, kSeatMapLoadAction,
                                           {kCategoryAssignAction, kSummaryAction, kExportListAction}));
static_assert(map_protocol_detail::OwnsTag(kCategoryAssignPath, kCategoryAssignAction,
                                           {kSeatMapLoadAction, kSummaryAction, kExportListAction}));
static_assert(map_protocol_detail::OwnsTag(kSummaryPath, kSummaryAction,
                                           {kSeatMapLoadAction, kCategoryAssignAction, kExportListAction}));
static_assert(map_protocol_detail::OwnsTag(kExportListPath, kExportListAction,
                                           {kSeatMapLoadAction, kCategoryAssignAction, kSummaryAction}));
static_assert(map_protocol_detail::OwnsTag(kPriceMapLoadPath, kPriceMapLoadAction, {kPriceLevelAssignAction}));
static_assert(map_protocol_detail::OwnsTag(kPriceLevelAssignPath, kPriceLevelAssignAction, {kPriceMapLoadAction}));
static_assert(!venue_protocol_detail::Contains(map_protocol_detail::kStandInBase, kSeatMapLoadAction) &&
              !venue_protocol_detail::Contains(map_protocol_detail::kStandInBase, kCategoryAssignAction) &&
              !venue_protocol_detail::Contains(map_protocol_detail::kStandInBase, kSummaryAction) &&
              !venue_protocol_detail::Contains(map_protocol_detail::kStandInBase, kExportListAction) &&
              !venue_protocol_detail::Contains(map_protocol_detail::kStandInBase, kPriceMapLoadAction) &&
              !venue_protocol_detail::Contains(map_protocol_detail::kStandInBase, kPriceLevelAssignAction));
static_assert(venue_protocol_detail::Length(kLevelDataSep) == 1, "the level map cuts a cell's data at one character");
