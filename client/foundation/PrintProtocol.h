// Texts the ticket print dialog and the stand-in server must agree on: the print-data requests,
// the two reply formats, the print field names, the template items' attributes and the pieces
// of a ticket code. The server includes this header too. Shapes: docs/protocol.md.
#pragma once

#include "LayoutProtocol.h"
#include "SaleProtocol.h"

// ---------------------------------------------------------------------------------------------
// The print-data request: kKeyVenue + area key + kKeySessionRef + session key + kKeyOrderKeys +
// every order key followed by kPieceSep (each value form-encoded; a raw kPieceSep is always a
// separator). Grid mode asks kPrintPathGrid, device mode kPrintPathDevice; tag kTagQuery.
inline constexpr char kPrintPathGrid[] = "/print/ticket-grid.do";
inline constexpr char kPrintPathDevice[] = "/print/ticket-device.do";
inline constexpr char kKeyOrderKeys[] = "&tickets=";
inline constexpr char kFormOrderKeys[] = "tickets";

// ---------------------------------------------------------------------------------------------
// Grid mode: the ticket template (kMapDocOpen ... kMapDocClose, an items document), then <job>
// with thirteen values, each the kPrintValueAttr attribute of its node.
inline constexpr char kPrintValueAttr[] = "v";
inline constexpr char kPrintReplyPath0[] = "/job/order";      // the order (not used by the client)
inline constexpr char kPrintReplyPath1[] = "/job/operator";   // who sold it (not used)
inline constexpr char kPrintReplyPath2[] = "/job/time";       // when the job was made (not used)
inline constexpr char kPrintReplyPath3[] = "/job/count";      // tickets of the job (not used)
inline constexpr char kPrintReplyPath4[] = "/job/image";      // the picture of image items
inline constexpr char kPrintReplyPath5[] = "/job/show";       // code part: the session
inline constexpr char kPrintReplyPath6[] = "/job/date";       // code part: the session's date
inline constexpr char kPrintReplyPath7[] = "/job/area";       // code part: the area
inline constexpr char kPrintReplyPath8[] = "/job/office";     // code part: the selling office
inline constexpr char kPrintReplyPath9[] = "/job/codekey";    // the key of the codes' tails
inline constexpr char kPrintReplyPath10[] = "/job/numbers";   // list 1: a ticket number a ticket
inline constexpr char kPrintReplyPath11[] = "/job/ownCodes";  // kFlagOff: the codes are list 2's
inline constexpr char kPrintReplyPath12[] = "/job/codes";     // list 2: the server's codes
inline constexpr const char* kPrintReplyPaths[13] = {
    kPrintReplyPath0, kPrintReplyPath1, kPrintReplyPath2,  kPrintReplyPath3,  kPrintReplyPath4,
    kPrintReplyPath5, kPrintReplyPath6, kPrintReplyPath7,  kPrintReplyPath8,  kPrintReplyPath9,
    kPrintReplyPath10, kPrintReplyPath11, kPrintReplyPath12};
// Every entry of a list text is followed by this.
inline constexpr char kItemListSeparator[] = ";;";

// ---------------------------------------------------------------------------------------------
// Print field names: a template item's kItemFieldAttr in grid mode, and the XPath of the same
// field's template in the device reply (whose kDeviceValueAttr attribute it is).
inline constexpr char kPrintFieldTicket3[] = "/job/f/area";       // the area's name
inline constexpr char kPrintFieldTicket4[] = "/job/f/row";        // the seat's printed row
inline constexpr char kPrintFieldTicket5[] = "/job/f/seat";       // the seat's printed number
inline constexpr char kPrintFieldTicket6[] = "/job/f/floor";      // the seat's printed floor
inline constexpr char kPrintFieldTicket7[] = "/job/f/number";     // the seat's number
inline constexpr char kPrintFieldTicket8[] = "/job/f/price";
inline constexpr char kPrintFieldTicket9[] = "/job/f/noteB";      // the category's texts
inline constexpr char kPrintFieldTicket10[] = "/job/f/noteA";
inline constexpr char kPrintFieldTicket11[] = "/job/f/buyer";     // the buyer's name
inline constexpr char kPrintFieldTicket12[] = "/job/f/buyerInfo";
inline constexpr char kPrintFieldTicket13[] = "/job/f/buyerId";
inline constexpr char kPrintFieldTicket14[] = "/job/f/hold";
inline constexpr char kPrintFieldAreaText[] = "/job/f/areaText";
inline constexpr char kPrintFieldListEntry[] = "/job/f/serial";   // the ticket's list-1 entry
inline constexpr char kPrintFieldOrderKey[] = "/job/f/ticket";
inline constexpr char kPrintFieldJoined[] = "/job/f/place";       // fields 3 to 7 joined
inline constexpr char kPrintFieldOrderKey2[] = "/job/f/ticket2";  // device only
inline constexpr char kPrintFieldCode[] = "/job/f/code";          // device only

// ---------------------------------------------------------------------------------------------
// Device mode: <job> with thirty templates and values, each the kDeviceValueAttr attribute of
// its node: fields 0 to 4 at kPrintReplyPath5 to kPrintReplyPath9, then the print fields, the
// device's set-up and the list text at kPrintReplyPath10.
inline constexpr char kDeviceValueAttr[] = "t";
inline constexpr char kPrintFieldSetup[] = "/job/dev/setup";    // set-up text, kSetupEscapeText for line ends
inline constexpr char kPrintFieldSetupArg1[] = "/job/dev/width";   // millimetres
inline constexpr char kPrintFieldSetupArg2[] = "/job/dev/height";
inline constexpr char kPrintFieldSetupArg3[] = "/job/dev/left";
inline constexpr char kPrintFieldSetupArg4[] = "/job/dev/top";
inline constexpr char kPrintFieldTrailer[] = "/job/dev/end";    // appended to every ticket text
inline constexpr const char* kDeviceReplyPaths[30] = {
    kPrintReplyPath5,     kPrintReplyPath6,     kPrintReplyPath7,     kPrintReplyPath8,     kPrintReplyPath9,
    kPrintFieldTicket3,   kPrintFieldTicket4,   kPrintFieldTicket5,   kPrintFieldTicket6,   kPrintFieldTicket7,
    kPrintFieldTicket8,   kPrintFieldTicket9,   kPrintFieldTicket10,  kPrintFieldTicket12,  kPrintFieldTicket13,
    kPrintFieldAreaText,  kPrintFieldTicket14,  kPrintFieldOrderKey,  kPrintFieldSetup,     kPrintFieldSetupArg1,
    kPrintFieldSetupArg2, kPrintFieldSetupArg3, kPrintFieldSetupArg4, kPrintFieldTrailer,   kPrintFieldListEntry,
    kPrintFieldTicket11,  kPrintFieldJoined,    kPrintFieldOrderKey2, kPrintFieldCode,      kPrintReplyPath10};
// In the set-up text this stands for a line end, which an attribute cannot keep.
inline constexpr char kSetupEscapeText[] = "\\n";
inline constexpr char kSetupEscapeChar[] = "\n";

// ---------------------------------------------------------------------------------------------
// Template items (grid mode). An item whose kind attribute (either one) is kFlagAlt is an image
// item, kCodeItemKind a code item; kItemXAttr, kItemYAttr place what is inserted for it.
inline constexpr char kItemTemplateAttr[] = "tpl";
inline constexpr char kItemValueAttr[] = "value";
inline constexpr char kItemFieldAttr[] = "field";
inline constexpr char kItemKindAttr[] = "kind";
inline constexpr char kItemKindAttrAlt[] = "role";
inline constexpr char kItemXAttr[] = "x";
inline constexpr char kItemYAttr[] = "y";
inline constexpr char kCodeItemKind[] = "3";
// Where a template text takes its value (both modes).
inline constexpr char kValuePlaceholder[] = "[V]";
// A template's stand-in for kJoinChar, which an attribute value could lose at its ends.
inline constexpr char kEscapeText[] = "\\s";
inline constexpr char kJoinChar[] = " ";

// ---------------------------------------------------------------------------------------------
// A ticket code: list-1 entry | part5*part6*part8*part7*seat number | price | tail, where the
// tail is the code control's keyed tail of everything before it.
inline constexpr char kCodeSeparator[] = "|";
inline constexpr char kCodePartJoin[] = "*";

namespace print_protocol_detail {
using venue_protocol_detail::Contains;
using venue_protocol_detail::Length;
constexpr bool Same(const char* a, const char* b) {
  size_t i = 0;
  for (; a[i] && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}
template <size_t N>
constexpr bool AllDifferent(const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (Same(names[i], names[j])) return false;
  return true;
}
}  // namespace print_protocol_detail

static_assert(venue_protocol_detail::Joins(kKeyOrderKeys, "&", kFormOrderKeys));
static_assert(venue_protocol_detail::Joins(kKeySessionRef, "&", kFormSessionRef));
static_assert(venue_protocol_detail::Joins(kKeyVenue, "", kFormArea));
static_assert(print_protocol_detail::Length(kItemListSeparator) == 2, "lists are cut at two characters");
static_assert(print_protocol_detail::Length(kMapDocOpen) == 8 && print_protocol_detail::Length(kMapDocClose) == 9,
              "the job reply's template markers are cut at these lengths");
static_assert(print_protocol_detail::AllDifferent(kPrintReplyPaths));
static_assert(print_protocol_detail::AllDifferent(kDeviceReplyPaths), "every device field has its own node");
static_assert(!print_protocol_detail::Same(kCodeItemKind, kFlagAlt), "image and code items are told apart");
static_assert(print_protocol_detail::Length(kJoinChar) == 1 && !print_protocol_detail::Contains(kJoinChar, kEscapeText));
