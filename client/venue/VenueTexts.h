// Fixed texts of the venue and seat-map windows and of the grid routines they share with the
// sale screen and the seat-assignment pane. Names shared with the server's documents are in
// client/foundation/VenueProtocol.h.
#pragma once

#include "VenueProtocol.h"

// Colour names the grid control knows (its method 57).
inline constexpr char kMarkColourName[] = "blue";        // a marked seat
inline constexpr char kGuideColourName[] = "gray";       // every fifth line
inline constexpr char kLineColourName[] = "gainsboro";   // the other lines
inline constexpr char kGridBackColourName[] = "white";   // beyond the cells

// The cell format of the grid's creation: kCellFormatHead + size + kSizeUnit + kCellFormatMid +
// size + kSizeUnit + kCellFormatTail.
inline constexpr char kCellFormatHead[] = "width:";
inline constexpr char kCellFormatMid[] = ";height:";
inline constexpr char kCellFormatTail[] = ";background:white";
inline constexpr char kSizeUnit[] = "px";
// The option text of the map windows' grid: mouse selection of cell ranges.
inline constexpr char kGridOption83[] = "select:cells;drag:range";

// Limits of a seat map from the server, checked before the grid is set up.
inline constexpr int kMaxGridRows = 500;
inline constexpr int kMaxGridColumns = 500;
inline constexpr int kMaxGridCells = 60000;

// State texts of a seat record's field 8.
inline constexpr char kSeatStateFree[] = "可售";
inline constexpr char kSeatStateTaken[] = "已售";

// Messages.
inline constexpr char kMsgEmptyGrid[] = "该区域没有座位图。";
inline constexpr char kMsgGridTooLarge[] = "座位图的行数或列数超出范围，无法显示。";

// The legend table and the titles above the map.
inline constexpr char kMapPlaceholderText[] = "请选择区域以显示座位图";
inline constexpr char kSessionTitleFormat[] = "%s  %s  %s";
// DrawText reads '&' as a mnemonic prefix; doubled it is drawn as itself.
inline constexpr char kTitleReplaceFrom[] = "&";
inline constexpr char kTitleReplaceTo[] = "&&";
inline constexpr char kAreaTitleFormat[] = "%s  %s";
inline constexpr const char* kLegendHeaders[4] = {"票价", "单价", "数量", "金额"};
inline constexpr char kLegendGlyph[] = "■";
inline constexpr char kLegendTotalLabel[] = "合计";
inline constexpr char kLegendTotalFiller[] = "-";
inline constexpr char kIntegerFormat[] = "%.0f";
inline constexpr char kAmountFormat[] = "%.2f";
inline constexpr char kZeroDecimals[] = "00";
inline constexpr const char* kKeyGlyphs[4] = {kLegendGlyph, kLegendGlyph, kLegendGlyph, kLegendGlyph};
inline constexpr const char* kKeyCaptions[4] = {"已选座位", "已售座位", "不可售", "预留座位"};

// The banner above a seat layout's cells, a document of its own for the grid's method 1:
// kBannerHead + the banner's centre (columns x 10 / 2) + kBannerTitleOpen + the title, escaped
// + kBannerTitleClose.
inline constexpr char kBannerHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><gridoc><banner y=\"10\" size=\"18\" "
    "colour=\"#203060\" x=\"";
inline constexpr char kBannerTitleOpen[] = "\">";
inline constexpr char kBannerTitleClose[] = "</banner></gridoc>";
static_assert(sizeof(kBannerHead) - 1 == 108, "the banner head is 108 characters");
