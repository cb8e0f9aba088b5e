// Texts the session picker, the area picker, the sale screen and the stand-in server must agree
// on: request paths and tags, body keys, the markers cut out of replies and the names of the area
// items. The server includes this header too. Shapes: docs/protocol.md.
#pragma once

#include <initializer_list>

#include "VenueProtocol.h"

// ---------------------------------------------------------------------------------------------
// Session picker. Every value after a key is form-encoded. The search body is kPickSearchFormat
// with, in order: start date, end date, level 3, kind, keyword, level 1, level 2, page (1 is the
// first page). The first request's body is the first of kPickInitFormats with the two dates, then
// each of the others followed by the remembered level 1, level 2, kind, level 3 and keyword.
inline constexpr char kFormPickFrom[] = "from";
inline constexpr char kFormPickTo[] = "to";
inline constexpr char kFormPickLevel1[] = "level1";
inline constexpr char kFormPickLevel2[] = "level2";
inline constexpr char kFormPickLevel3[] = "level3";
inline constexpr char kFormPickKind[] = "kind";
inline constexpr char kFormPickKeyword[] = "keyword";
inline constexpr char kFormPickPage[] = "page";
inline constexpr char kPickSearchFormat[] = "from=%s&to=%s&level3=%s&kind=%s&keyword=%s&level1=%s&level2=%s&page=%d";
inline constexpr const char* kPickInitFormats[6] = {"from=%s&to=%s", "&level1=", "&level2=", "&kind=", "&level3=", "&keyword="};
// The level lists: the code chosen one level up.
inline constexpr char kFormLevelCode[] = "code";
inline constexpr char kLevelBodyKey[] = "code=";

inline constexpr char kTagPickInit[] = "pick-init";
inline constexpr char kPickInitPathSale[] = "/sale/pick-init.do";
inline constexpr char kPickInitPathAssign[] = "/assign/pick-init.do";
inline constexpr char kTagQuery[] = "pick-query";
inline constexpr char kPickPathSale[] = "/sale/pick-query.do";
inline constexpr char kPickPathAssign[] = "/assign/pick-query.do";
// The level requests keep the cascade's tags (kTagLevel2, kTagLevel3); a path per mode.
inline constexpr char kPickLevel2PathSale[] = "/sale/show-cascade-section.do";
inline constexpr char kPickLevel2PathAssign[] = "/assign/show-cascade-section.do";
inline constexpr char kPickLevel3PathSale[] = "/sale/show-cascade-seatrow.do";
inline constexpr char kPickLevel3PathAssign[] = "/assign/show-cascade-seatrow.do";

// The first reply holds the second and third level lists as code tables (kCodeTablePaths).
inline constexpr char kLevel2ListOpen[] = "<c>";
inline constexpr char kLevel2ListClose[] = "</c>";
inline constexpr char kLevel3ListOpen[] = "<d>";
inline constexpr char kLevel3ListClose[] = "</d>";
// Sessions per page of a search.
inline constexpr int kPickPageSize = 4;

// ---------------------------------------------------------------------------------------------
// Area picker: the areas of a session as clickable items over the venue's picture.
inline constexpr char kTagAreaList[] = "area-list";
inline constexpr char kAreaListPathSale[] = "/sale/area-list.do";
inline constexpr char kAreaListPathMap[] = "/venue/area-list.do";
inline constexpr char kPictureNameOpen[] = "<picname>";
inline constexpr char kPictureNameClose[] = "</picname>";
inline constexpr char kSaleFlagsOpen[] = "<saleflags>";
inline constexpr char kSaleFlagsClose[] = "</saleflags>";
// The server's picture name of a venue without one.
inline constexpr char kNoPictureName[] = "nopicture";
// Pictures are fetched below this path by their bare file name, percent-encoded.
inline constexpr char kTagPicture[] = "venue-picture";
inline constexpr char kPictureDownloadPath[] = "/venue-picture/";
// Attributes of an area item (the area name is kSeatAttrNames entry 1).
inline constexpr char kItemAttrAreaKey[] = "key";
inline constexpr char kItemAttrKind[] = "kind";
inline constexpr char kItemAttrRows[] = "rows";
inline constexpr char kItemAttrColumns[] = "cols";
inline constexpr char kItemAttrExtra[] = "extra";

// ---------------------------------------------------------------------------------------------
// Sale screen. Bodies: kKeySession + session key, then kKeyArea + area key where an area is
// meant; the area-info and legend requests name no area.
inline constexpr char kTagAreaInfo[] = "venue/area.";
inline constexpr char kTagLegend[] = "legend";
inline constexpr char kTagPriceList[] = "price-list";
inline constexpr char kPriceListPath[] = "/sale/price-list.do";
inline constexpr char kTagLoadSeatMap[] = "seatmap";
inline constexpr char kSaleSeatMapPath[] = "/sale/seatmap.do";
// Printed seat texts of a cell, read into fields 2, 3 and 4 of a sold seat.
inline constexpr const char* kSaleSeatAttrNames[3] = {"tr", "ts", "tf"};
// Two reserved session keys change the first sell button's caption.
inline constexpr char kSpecialSessionKeyA[] = "SPC-01";
inline constexpr char kSpecialSessionKeyB[] = "SPC-02";

namespace sale_protocol_detail {
using venue_protocol_detail::Contains;
using venue_protocol_detail::Joins;
using venue_protocol_detail::Length;
// Each path holds its own tag and none of the others of the same window.
constexpr bool OwnsTag(const char* path, const char* tag, std::initializer_list<const char*> others) {
  if (!Contains(path, tag)) return false;
  for (const char* other : others)
    if (Contains(path, other)) return false;
  return true;
}
// format == key1 "=%s" "&" key2 "=%s" ... and, when last is not empty, "&" last "=%d".
constexpr bool Take(const char*& at, const char* piece) {
  for (; *piece; ++piece, ++at)
    if (*at != *piece) return false;
  return true;
}
constexpr bool FormatJoins(const char* format, std::initializer_list<const char*> keys, const char* last) {
  const char* at = format;
  bool first = true;
  for (const char* key : keys) {
    if (!(first || Take(at, "&")) || !Take(at, key) || !Take(at, "=%s")) return false;
    first = false;
  }
  if (last[0] != '\0' && (!Take(at, "&") || !Take(at, last) || !Take(at, "=%d"))) return false;
  return *at == '\0';
}
}  // namespace sale_protocol_detail

static_assert(sale_protocol_detail::FormatJoins(kPickSearchFormat, {kFormPickFrom, kFormPickTo, kFormPickLevel3, kFormPickKind,
                                                                    kFormPickKeyword, kFormPickLevel1, kFormPickLevel2},
                                                kFormPickPage));
static_assert(sale_protocol_detail::FormatJoins(kPickInitFormats[0], {kFormPickFrom, kFormPickTo}, ""));
static_assert(venue_protocol_detail::Joins(kPickInitFormats[1], "&", kFormPickLevel1));
static_assert(venue_protocol_detail::Joins(kPickInitFormats[2], "&", kFormPickLevel2));
static_assert(venue_protocol_detail::Joins(kPickInitFormats[3], "&", kFormPickKind));
static_assert(venue_protocol_detail::Joins(kPickInitFormats[4], "&", kFormPickLevel3));
static_assert(venue_protocol_detail::Joins(kPickInitFormats[5], "&", kFormPickKeyword));
static_assert(venue_protocol_detail::Joins(kLevelBodyKey, "", kFormLevelCode));
// The session picker's four kinds of request.
static_assert(sale_protocol_detail::OwnsTag(kPickInitPathSale, kTagPickInit, {kTagQuery, kTagLevel2, kTagLevel3}));
static_assert(sale_protocol_detail::OwnsTag(kPickInitPathAssign, kTagPickInit, {kTagQuery, kTagLevel2, kTagLevel3}));
static_assert(sale_protocol_detail::OwnsTag(kPickPathSale, kTagQuery, {kTagPickInit, kTagLevel2, kTagLevel3}));
static_assert(sale_protocol_detail::OwnsTag(kPickPathAssign, kTagQuery, {kTagPickInit, kTagLevel2, kTagLevel3}));
static_assert(sale_protocol_detail::OwnsTag(kPickLevel2PathSale, kTagLevel2, {kTagPickInit, kTagQuery, kTagLevel3}));
static_assert(sale_protocol_detail::OwnsTag(kPickLevel2PathAssign, kTagLevel2, {kTagPickInit, kTagQuery, kTagLevel3}));
static_assert(sale_protocol_detail::OwnsTag(kPickLevel3PathSale, kTagLevel3, {kTagPickInit, kTagQuery, kTagLevel2}));
static_assert(sale_protocol_detail::OwnsTag(kPickLevel3PathAssign, kTagLevel3, {kTagPickInit, kTagQuery, kTagLevel2}));
// The area picker's two.
static_assert(sale_protocol_detail::OwnsTag(kAreaListPathSale, kTagAreaList, {kTagPicture}));
static_assert(sale_protocol_detail::OwnsTag(kAreaListPathMap, kTagAreaList, {kTagPicture}));
static_assert(sale_protocol_detail::OwnsTag(kPictureDownloadPath, kTagPicture, {kTagAreaList}));
// The sale screen's four.
static_assert(sale_protocol_detail::OwnsTag(kAreaInfoPath, kTagAreaInfo, {kTagLegend, kTagPriceList, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kLegendPath, kTagLegend, {kTagAreaInfo, kTagPriceList, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kPriceListPath, kTagPriceList, {kTagAreaInfo, kTagLegend, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kSaleSeatMapPath, kTagLoadSeatMap, {kTagAreaInfo, kTagLegend, kTagPriceList}));
static_assert(venue_protocol_detail::Length(kSpecialSessionKeyA) == 6 && venue_protocol_detail::Length(kSpecialSessionKeyB) == 6);
