// Fixed texts of the report control: the outcomes it reports in Caption and its message box.
#pragma once

namespace report_texts {

// Success of an operation.
inline constexpr const char kSuccess[] = "T";
inline constexpr const char kConnected[] = "连接数据库成功！";
inline constexpr const char kDatasetAdded[] = "增加数据集成功！";
// Message box text and caption when a query could not be added or a connection object failed.
inline constexpr const char kNotConnected[] = "未连接至数据库！";
inline constexpr const char kErrorCaption[] = "错误";
// Name prefixes of the datasets templates read: queries, recordsets, stored procedures.
inline constexpr const char kQueryDatasetPrefix[] = "数据集";
inline constexpr const char kRecordsetDatasetPrefix[] = "RS数据集";
inline constexpr const char kProcedureDatasetPrefix[] = "存储数据集";
// An add past the last of the 23 slots: nothing was attached.
inline constexpr const char kNoSlotLeft[] = "数据集已满，未增加数据集！";
// A member that needs the host form after it was freed (until a new control instance makes one).
inline constexpr const char kNoHostForm[] = "报表窗体已释放，请重新创建控件！";
// A value handed over that is not the ADO object the member expects.
inline constexpr const char kNotAnAdoObject[] = "传入的对象不是ADO对象！";

}  // namespace report_texts
