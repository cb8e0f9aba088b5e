// Fixed texts of ticket printing: the print settings file's names, the print dialog's grid
// set-up, the pieces of the documents it inserts into a template, what it asks the controls,
// and what the sale screen and the print dialog tell the operator. Texts shared with the server
// are in client/foundation/PrintProtocol.h.
#pragma once

// kCellStyle (the cells' style) and kZeroDecimals are the venue windows' texts of the same names.
#include "VenueTexts.h"

// qnSetPrint.ini in the system folder: [Print] Mode= (0 to 9999 grid mode, 10000 the device
// as set, above 10000 the device turned; a text without digits is grid mode) and Device= (the
// setting given to the device: a printer of the print service, or empty for PDF files).
inline constexpr char kPrintSettingsFileName[] = "qnSetPrint.ini";
inline constexpr char kPrintSection[] = "Print";
inline constexpr char kPrintModeKey[] = "Mode";
inline constexpr char kPrintDeviceKey[] = "Device";
inline constexpr int kDeviceModeStandard = 10000;
inline constexpr char kModeTextStandard[] = "N";
inline constexpr char kModeTextOther[] = "R";

// The print dialog's hidden grid: the first cell's style, its background colour.
inline constexpr char kGridInitArgument[] = "white";
inline constexpr char kFirstCellStyle[] = "color:black;size:12";
// The grid's print call: prefix, print target, suffix; the target that names no printer.
inline constexpr char kGridPrintPrefix[] = "printer:";
inline constexpr char kGridPrintSuffix[] = ";copies:1";
inline constexpr char kDefaultPrintTarget[] = "default";
// Asked of the grid after a code is inserted, and of the code control for its bars.
inline constexpr char kInsertOption[] = "insert:append";
inline constexpr char kRenderArgument[] = "bars";
inline constexpr short kCodeKindText = 2;  // the code control's kind: printable text

// Documents inserted into a ticket's template: an image item (the picture, and the template
// item's text under it) and a code item (the rendered code, with the template item's text).
// The values between the pieces are XML-escaped.
inline constexpr char kInsertHead[] = "<gridoc><insert><item text=\"";
inline constexpr char kInsertTail[] = "</insert></gridoc>";
inline constexpr char kImagePiece1[] = "\" src=\"";
inline constexpr char kImagePiece2[] = "\" x=\"";
inline constexpr char kImagePiece3[] = "\" y=\"";
inline constexpr char kImagePiece4[] = "\" key=\"";
inline constexpr char kImagePiece5[] = "\" w=\"48\" h=\"48\" border=\"0\" size=\"10\"/>";
inline constexpr char kCodePiece1[] = "\" x=\"";
inline constexpr char kCodePiece2[] = "\" y=\"";
inline constexpr char kCodePiece3[] = "\" code=\"";
// The closing pieces of a code by its kind (4: a bar code of a ticket).
inline constexpr char kCodeKind4Tail[] = "\" w=\"300\" h=\"36\"/>";
// Where the picture of image items is read from: below the program folder, never above it.
inline constexpr char kParentFolderStep[] = "..";

// A ticket's seat number when its seat has none.
inline constexpr char kTicketFieldDefault[] = "-";

// The sale screen's progress label while printing: the ticket being printed and how many.
inline constexpr char kPrintStartText[] = "正在准备打印……";
inline constexpr char kPrintProgressFormat[] = "正在打印第 %d 张，共 %d 张";
inline constexpr char kMsgPrintDone[] = "售票成功，票已全部打印。";
inline constexpr char kMsgPrintNotDone[] = "票已售出，但没有全部打印。";
// Followed by one line per ticket not printed: its seat and its ticket key.
inline constexpr char kMsgTicketsNotPrinted[] = "没有打印的票：";
inline constexpr char kMsgOrderDone[] = "订单已保存。";
inline constexpr char kMsgOrderFailed[] = "订单没有保存成功，座位已释放，请重新选座。";

// The print dialog's messages.
inline constexpr char kMsgNoPrintMode[] = "没有设置打印方式（qnSetPrint.ini 的 Mode），票没有打印。";
inline constexpr char kMsgControlMissing[] = "打印控件没有安装或没有注册，票没有打印：";
inline constexpr char kMsgPrintNoReply[] = "没有取到打印数据，票没有打印。";
inline constexpr char kMsgPrintReplyUnusable[] = "打印数据不能使用，票没有打印。";
// %s: the list that is short; then how many entries it has and how many tickets there are.
inline constexpr char kMsgPrintListShortFormat[] = "打印数据不全（%s 只有 %d 项，共 %d 张票），票没有打印。";
inline constexpr char kListNameOrderKeys[] = "票号";
inline constexpr char kListNameNumbers[] = "票序号";
inline constexpr char kListNameCodes[] = "票码";
inline constexpr char kMsgDeviceOpenFailed[] = "票据打印机打不开：";
inline constexpr char kMsgDeviceStatusFailed[] = "票据打印机状态不对：";
inline constexpr char kMsgDeviceSetupFailed[] = "票据打印机设置失败：";
inline constexpr char kMsgDevicePrintFailed[] = "这张票没有打印出来：";
inline constexpr char kMsgDeviceFailSuffix[] = "\n按“确定”停止打印，按“取消”继续打印。";
// The names of the print dialog's controls, for kMsgControlMissing.
inline constexpr const char* kPrintControlNames[4] = {"表格控件 Latticor", "票码控件 Codexel", "票据打印机控件 Devicor",
                                                      "打印目标控件 Targetor"};
