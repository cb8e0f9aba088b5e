// Texts of the server pages' command addresses: what a page navigates to when it asks the client
// to open a module or a page. The stand-in server builds its pages' command links from them.
// No platform types here: both sides build it.
#pragma once

#include "LayoutProtocol.h"
#include "ReplyTexts.h"
#include "SaleProtocol.h"

// A command address: this prefix (6 characters, any letter case), then the command's XML text.
// The text is percent-decoded as UTF-8 (WebKit hands non-ASCII text and spaces over escaped);
// kCommandEscape is the escape the server's own pages write for a space.
inline constexpr char kCommandUrlPrefix[] = "qnapp:";
// An address that is never a command.
inline constexpr char kBlankPageUrl[] = "about:blank";
inline constexpr char kCommandEscape[] = "%20";
inline constexpr char kCommandEscapeValue[] = " ";

// The command text: <cmd><code>N</code> and one command node whose attributes are the values.
inline constexpr char kCommandRootElement[] = "cmd";
inline constexpr char kCommandCodeElement[] = "code";
inline constexpr char kCommandCodePath[] = "//cmd/code";
inline constexpr char kSaleCommandElement[] = "sale";
inline constexpr char kSaleCommandNode[] = "//cmd/sale";
inline constexpr char kLayoutCommandElement[] = "layout";
inline constexpr char kLayoutCommandNode[] = "//cmd/layout";
inline constexpr char kPriceLevelCommandElement[] = "pricelevel";
inline constexpr char kPriceLevelCommandNode[] = "//cmd/pricelevel";
inline constexpr char kSeatMapCommandElement[] = "seatmap";
inline constexpr char kSeatMapCommandNode[] = "//cmd/seatmap";

// Attributes of the command nodes. Code 1 reads kSessionAttrNames into the session's ten
// fields; the area key is kItemAttrAreaKey and a session's key kSessionAttrNames[0].
inline constexpr char kCmdAttrLayoutKey[] = "layoutKey";
inline constexpr char kCmdAttrPart1[] = "source";   // the hall's layout a session's copy is made from
inline constexpr char kCmdAttrPart2[] = "hall";
inline constexpr char kCmdAttrLayoutId[] = "layoutId";
inline constexpr char kCmdAttrFlag[] = "flag";
inline constexpr char kCmdAttrPageUrl[] = "page";
// Stands for kTitleReplaceFrom ('&') in the page address of a price-level command.
inline constexpr char kPageUrlEscape[] = "|";

// Code 3 reads no XML: the popup's address below the server base is cut from the raw text
// between these markers, each kPieceSep in it standing for '&'.
inline constexpr char kPopupUrlStart[] = "<popup><place>";
inline constexpr char kPopupUrlEnd[] = "</place>";
static_assert(sizeof(kPopupUrlStart) - 1 == 14, "the popup address starts 14 characters after its marker");
static_assert(sizeof(kPopupUrlEnd) - 1 == 8, "the popup address's end marker has 8 characters");
static_assert(sizeof(kCommandUrlPrefix) - 1 == 6, "the command prefix has six characters");

#define WEB_CMD_CLOSE_PAGE 0
#define WEB_CMD_OPEN_SALE 1
#define WEB_CMD_OPEN_LAYOUT 2
#define WEB_CMD_POPUP_PAGE 3
#define WEB_CMD_OPEN_LAYOUT_COMPOSED 4
#define WEB_CMD_OPEN_PRICE_LEVEL_MAP 5
#define WEB_CMD_OPEN_SESSION_SEAT_MAP 6

// The caption of the free popup page.
inline constexpr char kPopupPageTitle[] = "票务信息";
