// XML names of the server's reference-data and seat-map replies, shared with the stand-in server.
// The reply shapes are written down in docs/protocol.md.
#pragma once

#include <cstddef>

// A reply's message text sits between these tags; loaders that wrap a reply put it inside them.
inline constexpr char kMessageOpenTag[] = "<msg>";
inline constexpr char kMessageCloseTag[] = "</msg>";

// A change counts as done when the reply's message holds this after its first character.
inline constexpr char kSuccessMarker[] = "成功";
// A stored value that stands for no value.
inline constexpr char kNullText[] = "null";

// The declaration every reply of the server starts with (39 characters): the server speaks GBK
// and names it GB2312. A server set to UTF-8 starts with the second one, of the same length.
inline constexpr char kReplyPrologue[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
inline constexpr char kReplyPrologueUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
inline constexpr size_t kReplyPrologueLength = 39;
static_assert(sizeof(kReplyPrologue) - 1 == kReplyPrologueLength, "the prologue is 39 characters");
static_assert(sizeof(kReplyPrologueUtf8) - 1 == kReplyPrologueLength, "the prologue is 39 characters");

// Flag values shared by the sale and seat-map windows.
inline constexpr char kFlagOn[] = "1";
inline constexpr char kFlagOff[] = "0";
inline constexpr char kFlagAlt[] = "2";

// Area replies.
inline constexpr char kAreaNamePath[] = "/area/name";
inline constexpr char kAreaKeyPath[] = "/area/key";
inline constexpr char kAreaKindPath[] = "/area/kind";
inline constexpr char kAreaRowsPath[] = "/area/rows";
inline constexpr char kAreaColumnsPath[] = "/area/cols";
inline constexpr char kAreaExtraPath[] = "/area/extra";

// Legend block of a seat-map reply, and the quantity form of a legend.
inline constexpr char kLegendBlockStart[] = "<tiers>";
inline constexpr char kLegendBlockEnd[] = "</tiers>";
inline constexpr size_t kLegendStripLength = 39;
inline constexpr char kLegendNodesPath[] = "/msg/tiers";
inline constexpr char kLegendAttrCode[] = "code";
inline constexpr char kLegendAttrKey[] = "key";
inline constexpr char kLegendAttrPrice[] = "price";
inline constexpr char kLegendAttrName[] = "name";
inline constexpr char kLegendAttrColour[] = "color";
inline constexpr char kCodeNodesPath[] = "/msg/codes";
inline constexpr char kLimitAPath[] = "/msg/limitA";
inline constexpr char kLimitBPath[] = "/msg/limitB";
inline constexpr char kQuantityNodesPath[] = "/qty";
inline constexpr char kQuantityNodesPathWrapped[] = "/reply/qty";
inline constexpr char kQuantityAttrPrice[] = "price";
inline constexpr char kQuantityAttrExtra[] = "extra";
inline constexpr char kQuantityAttrAvailable[] = "avail";
// The price-area attribute of the cells, entry 9 of the seat attribute names.
inline constexpr char kSeatAttrPriceArea[] = "pa";
inline constexpr char kSummaryNodesPath[] = "/summary";
inline constexpr char kSummaryAttr3[] = "count";
inline constexpr char kSummaryAttr4[] = "sold";
inline constexpr char kExportNodesPath[] = "/export";
inline constexpr const char* kExportAttrNames[6] = {"area", "row", "col", "seat", "cat", "state"};

// Code and name pairs.
inline constexpr char kPairAttrCode[] = "id";
inline constexpr char kPairAttrName[] = "name";

// Session catalog and session pages (wrapped, after the prologue).
inline constexpr const char* kCatalogHeaderPaths[2] = {"/msg/head/title", "/msg/head/note"};
inline constexpr char kSessionListPath[] = "/msg/ses";
inline constexpr const char* kSessionAttrNames[10] = {"sesKey", "showName", "hallNm", "dt",    "day",
                                                      "time",   "grp",      "kind",   "sta",   "areas"};
inline constexpr const char* kCatalogTablePaths[3] = {"/msg/tA", "/msg/tabB", "/msg/tC"};
inline constexpr const char* kCodeTablePaths[2] = {"/c", "/d"};

// Record query replies (after the prologue, not wrapped; headers as in the catalog).
inline constexpr char kQueryRecordListPath[] = "/msg/recs";
inline constexpr const char* kQueryRecordAttrNames[9] = {"recId",  "sesKey", "buyer1", "phone1", "createdTime",
                                                         "amount", "seat",   "state",  "chck"};
inline constexpr const char* kQueryListPaths[2] = {"/msg/la", "/msg/lbbb"};
inline constexpr const char* kQueryListAttrNames[2][2] = {{"aCode", "aName"}, {"bCode", "bNameTx"}};

// Pair tables and cascades.
inline constexpr char kPairTablePath[] = "/p";
inline constexpr const char* kPairTableAttrNames[2] = {"pCode", "pName"};
inline constexpr const char* kCascadePaths[3] = {"/msg/capt", "/msg/list", "/msg/lst"};
inline constexpr const char* kCascadeAttrNames[2][2] = {{"oneCode", "oneNam"}, {"twCd", "twNm"}};
inline constexpr char kPairTableBPath[] = "/msg/pair";
inline constexpr const char* kPairTableBAttrNames[2] = {"pairKey", "pairTitle"};
