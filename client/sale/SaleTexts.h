// Fixed texts of the ticket sale windows. Paths, tags and body keys shared with the server are
// in client/foundation/VenueProtocol.h; texts shared with the seat-map windows (kMsgNoSession,
// kMsgNoArea) are in client/venue/VenueTexts.h.
#pragma once

#include "VenueTexts.h"

// Captions of the cascade page's second and third levels when the server names none.
inline constexpr char kLevel2DefaultCaption[] = "区段";
inline constexpr char kLevel3DefaultCaption[] = "排号";

// Session picker. Dates are shown and remembered as kPickDateFormat (CTime::Format) and read back
// with kPickDateScanFormat.
inline constexpr char kPickDateFormat[] = "%Y-%m-%d";
// The widths keep every number within an int and the year within the date pickers' range.
inline constexpr char kPickDateScanFormat[] = "%4d-%2d-%2d";
inline constexpr const char* kPickColumnHeaders[9] = {"场次编号", "演出名称", "演出场馆", "日期",    "演出日期",
                                                      "类别",     "",         "开演时间", "售票状态"};
// LocalSettingsIni sections and keys.
inline constexpr char kPickSectionSale[] = "SessionPickSale";
inline constexpr char kPickSectionAssign[] = "SessionPickAssign";
inline constexpr char kPickKeyDateFrom[] = "DateFrom";
inline constexpr char kPickKeyDateTo[] = "DateTo";
inline constexpr char kPickKeyLevel1[] = "Level1";
inline constexpr char kPickKeyLevel2[] = "Level2";
inline constexpr char kPickKeyKind[] = "Kind";
inline constexpr char kPickKeyLevel3[] = "Level3";
inline constexpr char kPickKeyKeyword[] = "Keyword";
inline constexpr char kMsgSearching[] = "正在查询，请稍候……";
// Page (from 1), page count text, session count text.
inline constexpr char kPageStatusFormat[] = "第 %d 页，共 %s 页，共 %s 条";
inline constexpr char kMsgNoSessions[] = "没有找到符合条件的场次。";
inline constexpr char kStatusNoSessions[] = "没有找到场次";
inline constexpr char kMsgSearchFailed[] = "查询失败，请检查网络后重试。";
inline constexpr char kStatusSearchFailed[] = "查询失败";
inline constexpr char kMsgStoredDateInvalid[] = "上次保存的查询日期无效，已改用默认日期。";

// Sale screen.
inline constexpr char kSellButtonCaption[] = "售票";
inline constexpr char kModeWordSpecial[] = "团体售票";
inline constexpr char kSellAndPrintCaption[] = "售票并打印";
inline constexpr char kPickSessionCaption[] = "选择场次";
inline constexpr char kPickAreaCaption[] = "选择区域";
inline constexpr char kReloadCaption[] = "刷新";
inline constexpr char kClearSelectionCaption[] = "清除选择";
inline constexpr char kZoomInCaption[] = "放大";
inline constexpr char kZoomOutCaption[] = "缩小";
inline constexpr char kMsgLegendRetry[] = "票价信息没有取到，是否重新读取？";
inline constexpr char kMsgNoRecordSession[] = "没有场次，不能读取座位图。";
inline constexpr char kMsgMapNotLoaded[] = "座位图没有取到，请刷新后再试。";
inline constexpr char kMsgTooManyTickets[] = "一次最多售出 1000 张票。";
inline constexpr char kMsgNoPriceList[] = "没有票价信息，不能售票并打印。";
inline constexpr char kMsgNothingSelected[] = "请先选择座位。";
// The quantity panel of an area sold by quantity.
inline constexpr char kQtyDigitsOnly[] = "数量只能由数字 0 到 9 组成。";
inline constexpr char kMsgNoTickets[] = "请输入要出售的票数。";
inline constexpr char kQtyNoItemsText[] = "该区域没有可以按数量出售的票价。";
inline constexpr char kQtyHeader3[] = "楼层";
inline constexpr char kQtyHeader4[] = "余票";
inline constexpr char kQtyEditLabel[] = "数量：";
// The summary left of the map.
inline constexpr char kKeySectionTitle[] = "图例";
inline constexpr char kSecondListTitle[] = "票种";
inline constexpr char kSaleFooterTitle[] = "购票限制";
inline constexpr char kLimitALabel[] = "每单限额：";
inline constexpr char kLimitBLabel[] = "每人限额：";

// Record query.
inline constexpr char kRecordQueryCaption[] = "查询记录";
inline constexpr char kQueryTabKeyword[] = "按关键字查询";
inline constexpr char kQueryTabCascade[] = "按座位区域查询";
// Record fields 0, 2, 4, 5, 6 and 7.
inline constexpr const char* kResultColumnTitles[6] = {"记录编号", "购票人", "创建时间", "金额", "座位", "状态"};
inline constexpr char kQuerySearchCaption[] = "查询";
inline constexpr char kQueryPickCaption[] = "选择";

// Seat assignment.
inline constexpr char kPickRecordCaption[] = "选择记录";
inline constexpr char kAssignCaption[] = "分配座位";
inline constexpr char kMsgPickSessionFirst[] = "请先选择场次，再选择记录。";
inline constexpr char kMsgNoRecordKey[] = "记录没有编号，不能读取座位图。";
inline constexpr char kMsgAssignGridEmpty[] = "该区域没有可分配的座位。";
inline constexpr char kMsgNoSeatSelected[] = "请先选择要分配的座位或填写数量。";
inline constexpr char kMsgTooManySeats[] = "一次最多分配 1000 个座位，请重新选择。";
inline constexpr char kMsgCheckAsk[] = "该记录需要确认：所选座位或票数目前可以分配，是否继续？";
inline constexpr char kMsgCheckRefused[] = "所选座位或票数已被占用，不能分配给该记录。";
inline constexpr char kMsgCheckFailed[] = "没有取到检查结果，请稍后再试。";
inline constexpr char kMsgAssignUnknown[] = "没有取到分配结果，请查看刷新后的座位图。";
inline constexpr char kFooterTitle[] = "座位图信息";

// The quantity assignment panel.
inline constexpr char kMsgQuantityDigits[] = "数量只能填写数字。";
inline constexpr char kMsgNoQuantity[] = "请填写要分配的数量。";
inline constexpr char kQuantityEmptyText[] = "该区域没有可以分配的票价。";
inline constexpr char kQuantityHeaderPrice[] = "单价";
inline constexpr char kQuantityHeaderValue[] = "位置";
inline constexpr char kQuantityHeaderCount[] = "数量";
inline constexpr char kQuantityNameSuffix[] = "票";

// The assignment confirmation: the record's fields under their prefixes.
inline constexpr char kConfirmCaption[] = "确认分配";
inline constexpr char kConfirmLabel1074[] = "记录编号：";
inline constexpr char kConfirmLabel1075[] = "购 票 人：";
inline constexpr char kConfirmLabel1076[] = "状    态：";
inline constexpr char kConfirmLabel1077[] = "金    额：";
inline constexpr char kConfirmLabel1078[] = "座    位：";
inline constexpr char kConfirmLabel1079[] = "联系电话：";
inline constexpr char kConfirmLabel1080[] = "时  间：";
inline constexpr char kConfirmChoiceLabel[] = "分配类型";
inline constexpr char kConfirmPanelTitle[] = "分配明细";
inline constexpr char kMsgChooseValue[] = "请选择分配类型。";
