// Fixed texts of the buyer windows: the buyer form, the buyer list, the buyer-list dialog and the
// person search. Texts shared with the server are in client/foundation/BuyerProtocol.h.
#pragma once

// Person search. The page label: the page (from 1), the page count text, the row count text.
inline constexpr char kBuyerPageFormat[] = "第 %d 页，共 %s 页，共 %s 人";
inline constexpr const char* kSearchColumnTitles[12] = {"标记", "姓名",     "会员等级", "国籍",     "卡号", "手机",
                                                        "性别", "登记日期", "证件号码", "联系地址", "邮箱", "备注"};

// Buyer form.
inline constexpr char kBuyerCitizenCaption[] = "中国公民";
inline constexpr char kBuyerSearchCaption[] = "查找购票人";
inline constexpr char kBuyerFormHint[] = "带 * 号的项目必须填写；预订须留手机和联系地址。";
inline constexpr char kBuyerNameMissing[] = "请输入购票人姓名。";
inline constexpr char kBuyerText13Missing[] = "请输入联系地址。";
inline constexpr char kBuyerPhoneMissing[] = "请输入手机号码。";
inline constexpr char kBuyerIdMissing[] = "请输入证件号码。";
inline constexpr char kBuyerPhoneInvalid[] = "手机号码应为 11 位数字。";
inline constexpr char kBuyerNumberInvalid[] = "卡号只能由数字组成。";

// Buyer list and the buyer-list dialog.
inline constexpr char kDuplicateId[] = "该证件号码已经登记过，每位购票人的证件号码不能相同。";
inline constexpr char kCaptionAdd[] = "添加";
inline constexpr char kCaptionClose[] = "关闭";
inline constexpr char kCaptionSave[] = "保存";
inline constexpr char kCaptionCancelEdit[] = "取消修改";
inline constexpr char kBuyerListTitle[] = "购票人信息";
inline constexpr char kBuyerListTitleProgress[] = "实名购票";
inline constexpr char kProgressText1[] = "（共 ";
inline constexpr char kProgressText2[] = " 张票，已登记 ";
inline constexpr char kProgressText3[] = " 人）";
// Panel titles hold four characters at most (the state button follows).
inline constexpr char kTitleBuyerListPanel[] = "登记名单";
inline constexpr char kBuyerColumnNumber[] = "序号";
inline constexpr const char* kBuyerColumnTitles[4] = {"姓名", "国籍", "证件类型", "证件号码"};
