// The seat layouts of the stand-in server: every seat area of the demo halls has a layout in the
// SQLite database (seeded on first use), and every show session a copy of its own, made from the
// hall's on the session's first load. The service answers the layout editor's load, the seat
// edit dialog's three list levels and its save, and the send (removal), move and copy of seats,
// in both modes (a hall's layout, a session's). Every change is checked as the editor checks it,
// applied in one transaction, and answered with a message that holds kSuccessMarker after its
// first character, or refused with a message that says why.
#pragma once

#include <string>

#include "StandInServer.h"

namespace standin {

// Only an operator whose function list holds the layout page (kVenueLayoutsPage) reaches it.
void AddLayoutService(StandInServer& server);

// The messages the service answers with.
inline constexpr char kLayoutMsgSaved[] = "座位保存成功";
inline constexpr char kLayoutMsgRemoved[] = "座位删除成功";
inline constexpr char kLayoutMsgMoved[] = "座位移动成功";
inline constexpr char kLayoutMsgCopied[] = "座位复制成功";
inline constexpr char kLayoutMsgNoRight[] = "您没有维护座位图的权限。";
inline constexpr char kLayoutMsgNoLayout[] = "找不到该区域的座位图。";
inline constexpr char kLayoutMsgBadRequest[] = "请求的内容不完整或有误。";
inline constexpr char kLayoutMsgBadNumber[] = "座位号必须是1到999之间的数字。";
inline constexpr char kLayoutMsgBadNumberB[] = "座位编号B超出了该区段的上限。";
inline constexpr char kLayoutMsgUnknownKind[] = "座位类型不存在。";
inline constexpr char kLayoutMsgUnknownSection[] = "区段不存在。";
inline constexpr char kLayoutMsgUnknownRow[] = "排不存在或不属于该区段。";
inline constexpr char kLayoutMsgUnknownSeat[] = "座位不存在，请刷新座位图。";
inline constexpr char kLayoutMsgOutOfRange[] = "位置超出了座位图的范围。";
inline constexpr char kLayoutMsgTaken[] = "目标位置已有座位。";
inline constexpr char kLayoutMsgStale[] = "座位图已有变化，请刷新后重试。";
inline constexpr char kLayoutMsgNothing[] = "没有要处理的座位，座位图未改变。";
inline constexpr char kLayoutMsgFailed[] = "座位图未能保存，请重试。";

}  // namespace standin
