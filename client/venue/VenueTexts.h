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
inline constexpr char kLegendNameHeader[] = "票价";
inline constexpr char kLegendPriceHeader[] = "单价";
inline constexpr char kLegendCountHeader[] = "数量";
inline constexpr char kLegendAmountHeader[] = "金额";
inline constexpr const char* kLegendHeaders[4] = {kLegendNameHeader, kLegendPriceHeader, kLegendCountHeader,
                                                  kLegendAmountHeader};
inline constexpr char kLegendGlyph[] = "■";
inline constexpr char kLegendTotalLabel[] = "合计";
inline constexpr char kLegendTotalFiller[] = "-";
inline constexpr char kIntegerFormat[] = "%.0f";
inline constexpr char kAmountFormat[] = "%.2f";
inline constexpr char kZeroDecimals[] = "00";
inline constexpr const char* kKeyGlyphs[4] = {kLegendGlyph, kLegendGlyph, kLegendGlyph, kLegendGlyph};
inline constexpr const char* kKeyCaptions[4] = {"已选座位", "已售座位", "不可售", "预留座位"};

// Messages of the sale screen and the seat-map windows alike.
inline constexpr char kMsgNoSession[] = "请先选择场次。";
inline constexpr char kMsgNoArea[] = "请先选择区域。";

// ---------------------------------------------------------------------------------------------
// The session seat map and the price-level map.
inline constexpr char kMsgAreaWithoutSeats[] = "该区域按数量售票，没有座位图。";
inline constexpr char kMsgNoMarkedSeat[] = "请先在座位图上选择座位。";
inline constexpr char kMsgConfirmClearCategory[] = "确定要清除所选座位的票价类别吗？";
inline constexpr char kMsgNoPriceLevel[] = "请先选择票价等级。";
inline constexpr char kPriceLevelPageTitle[] = "票价等级";
// The session seat map's legend columns (name and count are kLegendNameHeader and
// kLegendCountHeader) and the summary table under it.
inline constexpr char kCategoryValueHeader[] = "价格";
inline constexpr char kCategoryAmountHeader[] = "总额";
inline constexpr const char* kSummaryHeaders[3] = {"票价类别", "座位数", "已售"};
// Buttons of the two maps.
inline constexpr char kMapAnchorCaption[] = "座位图";
inline constexpr char kMapPickAreaCaption[] = "选择区域";
inline constexpr char kMapReloadCaption[] = "刷新";
inline constexpr char kMapZoomInCaption[] = "放大";
inline constexpr char kMapZoomOutCaption[] = "缩小";
inline constexpr char kAssignCategoryCaption[] = "设置类别";
inline constexpr char kResetCategoryCaption[] = "清除类别";
inline constexpr char kExportCaptionButton[] = "导出座位表";
inline constexpr char kAssignLevelCaption[] = "设置票价等级";

// The seat-list export: the workbook in the current folder, its one sheet and its columns, and
// the driver found by a part of its name in the installed list (2,000 bytes read at most). The
// connection text takes the driver, then the path twice, each braced.
inline constexpr char kExcelDriverName[] = "Excel Driver";
inline constexpr char kExportConnectFormat[] =
    "DRIVER={%s};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB={%s};DBQ={%s}";
inline constexpr char ExportWorkbook[] = "\\SeatList.xlsx";
inline constexpr char ExportSheet[] = "座位清单";
inline constexpr const char* kExportColumns[6] = {"区域", "排号", "列号", "座位号", "票价类别", "状态"};
inline constexpr int kDriverListSize = 2000;
inline constexpr char kExportCaption[] = "导出座位表";
inline constexpr char kMsgExportEmpty[] = "没有可以导出的座位。";
inline constexpr char kMsgNoExcelDriver[] = "没有安装电子表格驱动程序，不能导出座位表。";
inline constexpr char kMsgExportDone[] = "座位表已导出到 %s。";
inline constexpr char kMsgExportNotAList[] = "服务器没有返回座位清单，没有导出。";
inline constexpr char kMsgFolderTooLong[] = "当前文件夹的路径太长，不能导出座位表。";

// The banner above a seat layout's cells, a document of its own for the grid's method 1:
// kBannerHead + the banner's centre (columns x 10 / 2) + kBannerTitleOpen + the title, escaped
// + kBannerTitleClose.
inline constexpr char kBannerHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?><gridoc><banner y=\"10\" size=\"18\" "
    "colour=\"#203060\" x=\"";
inline constexpr char kBannerTitleOpen[] = "\">";
inline constexpr char kBannerTitleClose[] = "</banner></gridoc>";
static_assert(sizeof(kBannerHead) - 1 == 108, "the banner head is 108 characters");

// Area picker: the option text of its grid, the style of its cells, the picture folder below the
// Windows folder, and the picture document: kPictureDocFrameHead kPictureDocCellOpen, then
// kPictureDocCellHead kPictureDocSizeOpen W kPictureDocSizeMid H kPictureDocSizeClose
// kPictureDocImageHead kPictureDocPathOpen path kPictureDocPathClose, then kPictureDocCellClose
// kPictureDocFrameTail (docs/grid-documents.md).
inline constexpr char kPickerGridOption[] = "select:none;items:click";
inline constexpr char kCellStyle[] = "color:black";
inline constexpr char kPictureFolder[] = "\\VenuePictures\\";
inline constexpr char kPictureDocFrameHead[] = "<gridoc>";
inline constexpr char kPictureDocCellOpen[] = "<picture";
inline constexpr char kPictureDocCellHead[] = " ";
inline constexpr char kPictureDocSizeOpen[] = "width=\"";
inline constexpr char kPictureDocSizeMid[] = "\" height=\"";
inline constexpr char kPictureDocSizeClose[] = "\"";
inline constexpr char kPictureDocImageHead[] = " ";
inline constexpr char kPictureDocPathOpen[] = "src=\"";
inline constexpr char kPictureDocPathClose[] = "\"";
inline constexpr char kPictureDocCellClose[] = "/>";
inline constexpr char kPictureDocFrameTail[] = "</gridoc>";
// A picture is downloaded beside its final name under this ending and kept only when whole.
inline constexpr char kPictureDownloadSuffix[] = ".part";
// ---------------------------------------------------------------------------------------------
// The seat-layout editor.
// Guide lines every ten columns and rows (at 6, 16, ... and 1, 11, ...), and the grid's cell
// format (the cell size is set per row and column afterwards).
inline constexpr char kGuideColourCol6[] = "darkgray";
inline constexpr char kGuideColourCol1[] = "steelblue";
inline constexpr char kGuideColourRow6[] = "darkgray";
inline constexpr char kGuideColourRow1[] = "steelblue";
inline constexpr char kLayoutCellFormat[] =
    "width:20px;height:20px;background:white;color:#202020;zoom:auto;bold:0;font:WenQuanYi Micro Hei;"
    "cursor:crosshair;select:cells;drag:range;wrap:none;overflow:hidden;border-style:solid;border-width:1px;"
    "border-color:#C0C0C0;padding:0;margin:0";
static_assert(sizeof(kLayoutCellFormat) - 1 == 238, "the layout's cell format is 238 characters");

// The editor's legend: the table's header texts are kLegendHeaders; then the key lines.
inline constexpr char kSelectedGlyph[] = "■";
inline constexpr char kUnassignedCountFormat[] = "未分类座位：%ld";
inline constexpr char kLayoutInfoFormat[] = "说明：%s";
inline constexpr char kLayoutTitlePrefix[] = "座位图：";

// Messages of the editor and its dialogs.
inline constexpr char kMsgNoSelection[] = "请先在座位图上选择座位。";
inline constexpr char kMsgOneSeatOnly[] = "一次只能编辑一个座位，请只选择一个位置。";
inline constexpr char kMsgBadSeatNumber[] = "座位号必须是1到999之间的数字。";
inline constexpr char kMsgNoSeatCode[] = "请选择座位类型。";
inline constexpr char kMsgEmptySetting[] = "请填写这一项。";
inline constexpr char kMsgMoveOutOfRange[] = "移动后的座位超出了座位图的范围。";
inline constexpr char kMsgMoveNoCell[] = "移动的目标位置不在座位图上。";
inline constexpr char kMsgMoveTargetTaken[] = "移动的目标位置已有座位。";
inline constexpr char kMsgCopyOutOfRange[] = "复制的座位超出了座位图的范围。";
inline constexpr char kMsgCopyNoCell[] = "复制的目标位置不在座位图上。";
inline constexpr char kMsgCopyTargetTaken[] = "复制的目标位置已有座位。";
inline constexpr char kMsgCopyNumberTooHigh[] = "复制后的座位编号超出了允许的范围。";

// The seat edit dialog's title line.
inline constexpr char kEditTitlePrefix[] = "座位图：";

// The move and copy dialogs' remembered values in LocalSettingsIni. These names are read back by
// later versions: never change them.
inline constexpr char kSettingsMoveSection[] = "SeatMove";
inline constexpr char kSettingsCopySection[] = "SeatCopy";
inline constexpr char kSettingsDirection[] = "Direction";
inline constexpr char kSettingsStep[] = "CopyStep";
inline constexpr char kSettingsCount[] = "Count";
inline constexpr char kSettingsOffset[] = "Offset";
inline constexpr char kSettingsOption[] = "Option";
static_assert(sizeof(kSettingsCopySection) - 1 <= 11 && sizeof(kSettingsDirection) - 1 <= 11 &&
                  sizeof(kSettingsStep) - 1 <= 11 && sizeof(kSettingsCount) - 1 <= 7 &&
                  sizeof(kSettingsOffset) - 1 <= 7 && sizeof(kSettingsOption) - 1 <= 7,
              "the settings' section and key names within their bounds");
