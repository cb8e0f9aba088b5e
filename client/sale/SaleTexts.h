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
inline constexpr char kPageStatusFormat[] = "第 %d 页，共 %s 页，共 %s 场";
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
inline constexpr char kLimitALabel[] = "每单限购：";
inline constexpr char kLimitBLabel[] = "每人限购：";
