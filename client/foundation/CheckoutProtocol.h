// Texts the checkout, the sale screen's order and release requests, the seat detail and the
// stand-in server must agree on: paths, tags, body keys, separators, the checkout reply's XML
// names, the order reply's tags. The server includes this header too. Shapes: docs/protocol.md.
//
// Every value joined into a body is form-encoded on its own; a list value is its items, each
// encoded, joined by a separator that encoding never leaves in a value, so the server splits a
// list before it decodes the items and no text can add an item, a field or a key.
#pragma once

#include "LayoutProtocol.h"
#include "SaleProtocol.h"

// ---------------------------------------------------------------------------------------------
// Separators of list values.
inline constexpr char kListSep[] = ",";    // seat keys, price-area keys, counts, released hold keys
inline constexpr char kRecordSep[] = ";";  // order lines, an order's hold keys, named buyers
inline constexpr char kFieldSep[] = "|";   // fields of an order line and of the order summary
inline constexpr char kQuantityJoin[] = ":";  // price-area key and quantity of a quantity piece (pieces: kPieceSep)

// ---------------------------------------------------------------------------------------------
// Checkout: the checkout dialog asks for its data. Seat-map area: kKeySession, kKeyMode,
// kKeyPriceKeys, kKeyCounts, kKeySeatNames, kKeyTotal. Quantity area: kKeySession, kKeyMode,
// kKeyArea, kKeyItemCount, kKeyQuantities.
inline constexpr char kTagCheckout[] = "checkout";
inline constexpr char kCheckoutSeatPath[] = "/sale/checkout-seats.do";
inline constexpr char kCheckoutQuantityPath[] = "/sale/checkout-qty.do";
inline constexpr char kKeyMode[] = "&mode=";
inline constexpr char kKeyPriceKeys[] = "&keys=";
inline constexpr char kKeyCounts[] = "&counts=";
inline constexpr char kKeyTotal[] = "&total=";
inline constexpr char kKeyItemCount[] = "&count=";
inline constexpr char kKeyQuantities[] = "&qty=";
inline constexpr char kFormMode[] = "mode";
inline constexpr char kFormPriceKeys[] = "keys";
inline constexpr char kFormCounts[] = "counts";
// kFormSeats ("seats") is the layout requests' name too (VenueProtocol.h), the same key here.
inline constexpr char kFormTotal[] = "total";
inline constexpr char kFormItemCount[] = "count";
inline constexpr char kFormQuantities[] = "qty";

// A refusal whose text holds this asks the sale screen to load its seat map again.
inline constexpr char kReloadMarker[] = "请刷新座位图";

// The checkout reply: <checkout> with the header texts and the lists; each list element's
// values are attributes, named per list.
inline constexpr char kCheckoutErrorPath[] = "/checkout/error";
inline constexpr char kCheckoutErrorPathAlt[] = "/checkout/msg";
inline constexpr char kCheckoutTimePath[] = "/checkout/time";
inline constexpr char kCheckoutHoldPath[] = "/checkout/hold";
inline constexpr char kCheckoutBuyerModePath[] = "/checkout/buyermode";
inline constexpr char kCategoryTypeListPath[] = "/checkout/types";
inline constexpr char kOptionCodeListPath[] = "/checkout/options";
inline constexpr char kCodeListAPath[] = "/checkout/listA";
inline constexpr char kCodeListBPath[] = "/checkout/listB";
inline constexpr char kCodeListCPath[] = "/checkout/listC";
inline constexpr char kHoldKeyListPath[] = "/checkout/holds";
inline constexpr char kCategoryListPath[] = "/checkout/cats";
inline constexpr char kAssignedSeatListPath[] = "/checkout/assigned";
inline constexpr const char* kCategoryTypeAttrs[2] = {"tcode", "tname"};
inline constexpr const char* kOptionCodeAttrs[2] = {"ocode", "oname"};
inline constexpr const char* kCodeListAAttrs[2] = {"acode", "aname"};
inline constexpr const char* kCodeListBAttrs[2] = {"bcode", "bname"};
inline constexpr const char* kCodeListCAttrs[2] = {"ccode", "cname"};
// The same name in the hold-key list and the assigned seats.
inline constexpr char kHoldKeyAttr[] = "hkey";
inline constexpr char kAssignedSeatAttr[] = "seat";
inline constexpr char kAssignedValueAttr[] = "sval";
// Fields 0 to 11 of a price category.
inline constexpr const char* kCategoryAttrNames[12] = {"type", "pct", "price", "keys", "t",    "u",
                                                       "ext",  "line", "txa",  "txb",  "box", "group"};
// Between the price-area keys of one category.
inline constexpr char kCategoryKeySep = '#';
// The percent that means the full price, and the one taken when none is typed.
inline constexpr double kPercentBase = 100.0;
inline constexpr char kDefaultPercent[] = "100";
inline constexpr char kOrderDefaultPercent[] = "100";
// Amounts and ticket prices as the order carries them (the server compares the texts).
inline constexpr char kCheckoutAmountFormat[] = "%.2f";
// Server times and expiry times: year-month-day hour:minute:second.
inline constexpr char kDateSep[] = "-";
inline constexpr char kTimeSep[] = ":";
inline constexpr char kDateTimeSep[] = " ";
inline constexpr char kExpiryDateFormat[] = "%Y-%m-%d";
inline constexpr char kExpiryTimeFormat[] = "%H:%M:%S";
// Reservation days: the options panel takes 1 to 90; the special sessions always this many.
inline constexpr int kMinReserveDays = 1;
inline constexpr int kMaxReserveDays = 90;
inline constexpr char kSpecialDays[] = "30";

// ---------------------------------------------------------------------------------------------
// The order: orderText + kKeyHoldKeys + the hold keys joined by kRecordSep (a quantity area adds
// kKeyArea + the area key). orderText = kKeySession + session key + kKeyOrderItems + the item
// lines + kKeyOrderSummary + the summary, then kOrderTailPrint or kOrderTailReserve, kKeyBuyer +
// the buyer, kKeyBuyerList + the named buyers. A line is seat key | price-area key | price |
// bundle flag (kFixedLineField in place of the last separator and flag for categories whose line
// code is kFlagAlt).
inline constexpr char kTagOrder[] = "order";
inline constexpr char kOrderPathSeats[] = "/sale/order-seats.do";
inline constexpr char kOrderPathQuantity[] = "/sale/order-qty.do";
inline constexpr char kKeyOrderItems[] = "&items=";
inline constexpr char kKeyOrderSummary[] = "&summary=";
inline constexpr char kOrderTailPrint[] = "&kind=print";
inline constexpr char kOrderTailReserve[] = "&kind=reserve";
inline constexpr char kKeyBuyer[] = "&buyer=";
inline constexpr char kKeyBuyerList[] = "&buyers=";
inline constexpr char kKeyHoldKeys[] = "&holds=";
inline constexpr char kFormOrderItems[] = "items";
inline constexpr char kFormOrderSummary[] = "summary";
inline constexpr char kFormOrderKind[] = "kind";
inline constexpr char kOrderKindPrint[] = "print";
inline constexpr char kOrderKindReserve[] = "reserve";
inline constexpr char kFormBuyer[] = "buyer";
inline constexpr char kFormBuyerList[] = "buyers";
inline constexpr char kFormHoldKeys[] = "holds";
// A fixed last field (a separator and the off flag), and the sale code of a reservation.
inline constexpr char kFixedLineField[] = "|0";
inline constexpr char kSummaryCodeReserve[] = "|1";
// The summary's fields, counted from 0: 0 type code, 1 percent, 2 buyer flag, 3 tickets,
// 4 amount, 5 sale code, 6 option code, 7 expiry, 8 to 10 buyer fields, 11 expiry again,
// 12 the category's line code.
inline constexpr int kSummaryFieldCount = 13;
inline constexpr int kLineFieldCount = 4;

// The order reply: text with tag pairs (the order keys in reply order, the new limits, an
// error), and for a seat-map area the new cell document (kMapDocOpen ... kMapDocClose), for a
// quantity area the quantity legend.
inline constexpr char kOrderErrorOpen[] = "<oerr>";
inline constexpr char kOrderErrorClose[] = "</oerr>";
inline constexpr char kOrderLimitAOpen[] = "<olima>";
inline constexpr char kOrderLimitAClose[] = "</olima>";
inline constexpr char kOrderLimitBOpen[] = "<olimb>";
inline constexpr char kOrderLimitBClose[] = "</olimb>";
inline constexpr char kOrderItemOpen[] = "<okey>";
inline constexpr char kOrderItemClose[] = "</okey>";

// ---------------------------------------------------------------------------------------------
// The release of a checkout's seats: kKeySession, kKeySeatNames + seat keys joined by kListSep,
// kKeyHoldKeys + hold keys joined by kListSep. For a quantity area every at sign of the values
// goes as a number sign: the server reads quantity hold keys with number signs.
inline constexpr char kTagRelease[] = "release";
inline constexpr char kReleasePathSeats[] = "/sale/release-seats.do";
inline constexpr char kReleasePathQuantity[] = "/sale/release-qty.do";
inline constexpr char kQuantityKeyMark = '@';
inline constexpr char kQuantityKeyMarkSent = '#';

// ---------------------------------------------------------------------------------------------
// The seat detail: the holds and orders of one seat (kKeySession, kKeySeat), after the
// 39-character prologue: <detail><d .../>...</detail>.
inline constexpr char kTagSeatDetail[] = "seatdtl";
inline constexpr char kSeatDetailPath[] = "/sale/seatdtl.do";
inline constexpr char kKeySeat[] = "&seat=";
inline constexpr char kFormSeat[] = "seat";
inline constexpr char kSeatDetailListPath[] = "/detail";
inline constexpr const char* kSeatDetailAttrNames[6] = {"what", "ref", "op", "at", "price", "until"};

namespace checkout_protocol_detail {
using venue_protocol_detail::Contains;
using venue_protocol_detail::Joins;
using venue_protocol_detail::Length;
constexpr bool SameText(const char* a, const char* b) {
  size_t i = 0;
  for (; a[i] && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}
// piece == "&" + key + "=" + value
constexpr bool Tail(const char* piece, const char* key, const char* value) {
  size_t k = Length(key), v = Length(value);
  if (Length(piece) != k + v + 2 || piece[0] != '&' || piece[k + 1] != '=') return false;
  for (size_t i = 0; i < k; ++i)
    if (piece[1 + i] != key[i]) return false;
  for (size_t i = 0; i < v; ++i)
    if (piece[k + 2 + i] != value[i]) return false;
  return true;
}
// Encoding turns every one of these into %XX, so a raw one in a value is always a separator.
constexpr bool IsEncodedAway(const char* text) {
  if (Length(text) != 1) return false;
  char c = text[0];
  return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '&' || c == '=' || c == '%' || c == '+');
}
}  // namespace checkout_protocol_detail

static_assert(venue_protocol_detail::Joins(kKeyMode, "&", kFormMode));
static_assert(venue_protocol_detail::Joins(kKeyPriceKeys, "&", kFormPriceKeys));
static_assert(venue_protocol_detail::Joins(kKeyCounts, "&", kFormCounts));
static_assert(venue_protocol_detail::Joins(kKeySeatNames, "&", kFormSeats));
static_assert(venue_protocol_detail::Joins(kKeyTotal, "&", kFormTotal));
static_assert(venue_protocol_detail::Joins(kKeyItemCount, "&", kFormItemCount));
static_assert(venue_protocol_detail::Joins(kKeyQuantities, "&", kFormQuantities));
static_assert(venue_protocol_detail::Joins(kKeyOrderItems, "&", kFormOrderItems));
static_assert(venue_protocol_detail::Joins(kKeyOrderSummary, "&", kFormOrderSummary));
static_assert(venue_protocol_detail::Joins(kKeyBuyer, "&", kFormBuyer));
static_assert(venue_protocol_detail::Joins(kKeyBuyerList, "&", kFormBuyerList));
static_assert(venue_protocol_detail::Joins(kKeyHoldKeys, "&", kFormHoldKeys));
static_assert(venue_protocol_detail::Joins(kKeySeat, "&", kFormSeat));
static_assert(checkout_protocol_detail::Tail(kOrderTailPrint, kFormOrderKind, kOrderKindPrint) &&
              checkout_protocol_detail::Tail(kOrderTailReserve, kFormOrderKind, kOrderKindReserve));
static_assert(checkout_protocol_detail::IsEncodedAway(kListSep) && checkout_protocol_detail::IsEncodedAway(kRecordSep) &&
              checkout_protocol_detail::IsEncodedAway(kFieldSep) && checkout_protocol_detail::IsEncodedAway(kQuantityJoin) &&
              checkout_protocol_detail::IsEncodedAway(kPieceSep));
static_assert(!checkout_protocol_detail::SameText(kRecordSep, kFieldSep) &&
              !checkout_protocol_detail::SameText(kListSep, kRecordSep) &&
              !checkout_protocol_detail::SameText(kQuantityJoin, kPieceSep));
// The fixed pieces are one separator and one flag.
static_assert(venue_protocol_detail::Length(kFixedLineField) == 2 && kFixedLineField[0] == kFieldSep[0] &&
              kFixedLineField[1] == kFlagOff[0]);
static_assert(venue_protocol_detail::Length(kSummaryCodeReserve) == 2 && kSummaryCodeReserve[0] == kFieldSep[0]);
static_assert(checkout_protocol_detail::SameText(kDefaultPercent, kOrderDefaultPercent),
              "the amount shown, checked and sent use one default percent");
// Both checkout paths hold the checkout tag; the sale screen's order and release paths each hold
// their own tag and none of the screen's other tags.
static_assert(checkout_protocol_detail::Contains(kCheckoutSeatPath, kTagCheckout) &&
              checkout_protocol_detail::Contains(kCheckoutQuantityPath, kTagCheckout));
static_assert(sale_protocol_detail::OwnsTag(kOrderPathSeats, kTagOrder,
                                            {kTagRelease, kTagAreaInfo, kTagLegend, kTagPriceList, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kOrderPathQuantity, kTagOrder,
                                            {kTagRelease, kTagAreaInfo, kTagLegend, kTagPriceList, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kReleasePathSeats, kTagRelease,
                                            {kTagOrder, kTagAreaInfo, kTagLegend, kTagPriceList, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kReleasePathQuantity, kTagRelease,
                                            {kTagOrder, kTagAreaInfo, kTagLegend, kTagPriceList, kTagLoadSeatMap}));
static_assert(sale_protocol_detail::OwnsTag(kSaleSeatMapPath, kTagLoadSeatMap, {kTagOrder, kTagRelease}) &&
              sale_protocol_detail::OwnsTag(kLegendPath, kTagLegend, {kTagOrder, kTagRelease}) &&
              sale_protocol_detail::OwnsTag(kPriceListPath, kTagPriceList, {kTagOrder, kTagRelease}) &&
              sale_protocol_detail::OwnsTag(kAreaInfoPath, kTagAreaInfo, {kTagOrder, kTagRelease}));
static_assert(venue_protocol_detail::Length(kTagSeatDetail) == 7 && venue_protocol_detail::Length(kSeatDetailListPath) == 7);
static_assert(checkout_protocol_detail::Contains(kSeatDetailPath, kTagSeatDetail));
