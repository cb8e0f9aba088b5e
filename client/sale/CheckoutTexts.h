// Fixed texts of the checkout windows: captions, titles, formats and messages. Texts shared with
// the server are in client/foundation/CheckoutProtocol.h.
#pragma once

// Panel titles (the state button follows the title at x 60: four characters at most).
inline constexpr char kTitleInfoPanel[] = "场次信息";
inline constexpr char kTitleOptionsPanel[] = "售票选项";
inline constexpr char kTitleRecordPanel[] = "票务明细";
inline constexpr char kTitleBuyerPanel[] = "购票人";

// The mode words: the confirm button's caption and the countdown's first argument.
inline constexpr char kModeWordPrint[] = "出票";
inline constexpr char kModeWordOrder[] = "预订";
// The countdown: the mode word, then the remaining seconds.
inline constexpr char kCountdownFormat[] = "请在时限内完成%s，剩余 %d 秒";
inline constexpr char kCountdownFormatSpecial[] = "团体%s座位保留中，剩余 %d 秒";

// The checkout dialog.
inline constexpr char kCheckoutCaption[] = "结账";
inline constexpr char kCancelCaption[] = "取消";
inline constexpr char kCheckoutWaiting[] = "正在读取结账信息，请稍候……";
inline constexpr char kMsgCheckoutFailed[] = "没有取到结账信息，座位已释放，请重试。";
inline constexpr char kAmountTooHigh[] = "订单金额超过购票限额，不能下单。";
inline constexpr char kAmountUnknown[] = "金额未知：有座位没有所选票类的价格";
inline constexpr char kAmountPercentInvalid[] = "折扣无效，金额未计算";
inline constexpr char kMsgAmountUnknown[] = "有座位没有所选票类的价格，不能下单。";

// The options panel.
inline constexpr char kPercentInvalid[] = "折扣请输入 0 到 100 之间的整数。";
inline constexpr char kDaysOutOfRange[] = "预留天数必须在 1 到 90 天之间。";

// The info panel's labels.
inline constexpr char kInfoShowLabel[] = "演出：";
inline constexpr char kInfoHallLabel[] = "场馆：";
inline constexpr char kInfoDateLabel[] = "日期：";
inline constexpr char kInfoCountLabel[] = "张数：";
inline constexpr char kInfoTimeLabel[] = "服务器时间：";
inline constexpr char kInfoAmountLabel[] = "金额：";

// The record list: a quantity row's text is the category name, kQuantityPrefix, the quantity and
// kQuantitySuffix.
inline constexpr char kQuantityPrefix[] = "（";
inline constexpr char kQuantitySuffix[] = " 张票）";
inline constexpr const char* kRecordSeatColumnTitles[9] = {"序号", "区域", "排", "座", "楼层", "座号", "票类", "票价", "状态"};
inline constexpr const char* kRecordQuantityColumnTitles[4] = {"序号", "区域", "票类及数量", "票价"};

// The seat detail.
inline constexpr char kSeatDetailCaption[] = "座位详情";
inline constexpr const char* kSeatDetailColumnTitles[6] = {"类别", "单号", "售票员", "时间", "票价", "有效期至"};

