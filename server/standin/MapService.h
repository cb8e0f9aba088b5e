// The session seat map's and the price-level map's requests: both map loads, category
// assignment and clearing, the summary and export lists, price-level assignment, and the
// price-level page of an area sold by quantity. Categories, levels and quantities live in the
// database (MapData.h).
#pragma once

#include "StandInServer.h"

namespace standin {

// Message texts of the replies (UTF-8).
inline constexpr char kMapMsgLoaded[] = "查询成功";
inline constexpr char kMapMsgAssignedFormat[] = "设置成功，共 %zu 个座位";
inline constexpr char kMapMsgClearedFormat[] = "清除成功，共 %zu 个座位";
inline constexpr char kMapMsgNoArea[] = "没有这个场次或区域";
inline constexpr char kUncategorisedName[] = "未分类";
inline constexpr char kSeatSoldText[] = "已售";
inline constexpr char kSeatFreeText[] = "可售";

void AddMapService(StandInServer& server);

}  // namespace standin
