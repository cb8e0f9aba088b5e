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
// An error that is not one of the components' own, whose text would mean nothing to the host.
inline constexpr const char kInternalError[] = "报表控件内部错误，操作未完成！";
// A value handed over that is not the ADO object the member expects.
inline constexpr const char kNotAnAdoObject[] = "传入的对象不是ADO对象！";

// Caption when a report template is missing: "文件" + colon + path + " 没找到.". The print and
// design members use the ASCII colon, the export members and ReportName the full-width one.
inline constexpr const char kTemplatePrefix[] = "文件:";
inline constexpr const char kExportTemplatePrefix[] = "文件：";
inline constexpr const char kTemplateNotFound[] = " 没找到.";
inline constexpr const char kNeedInitialNoConnect[] = "请先执行:InitialNoConnect";
// ExportFile with a type none of the nine filters writes; the type follows as given.
inline constexpr const char kUnknownExportType[] = "不支持的导出格式：";
// A member that would free the host form while a report window on it is still open.
inline constexpr const char kReportBusy[] = "报表窗口尚未关闭，不能释放报表窗体！";

// Templates in a database table.
inline constexpr const char kUploadNotConnected[] = "没连接";
inline constexpr const char kUploadSelected[] = "选择";
inline constexpr const char kSeveralRows[] = "多与一条记录";
inline constexpr const char kUploadDone[] = "完毕！";
inline constexpr const char kUploadFailed[] = "出错!";
inline constexpr const char kListsMissing[] = "字段列表或值列表没有初始化";
// No row was found to load the file into or to save it from.
inline constexpr const char kRowNotFound[] = "没有找到记录！";
// A table name, condition or list that is not of the accepted form (see UploadStatements.h).
inline constexpr const char kUploadPieceRefused[] = "上传参数格式不支持：";
// A column the upload names (in the condition, the column list or as the file's field) that the
// table does not have; the name follows. Nothing is written.
inline constexpr const char kNoSuchColumn[] = "表中没有这个字段：";
// The named field is not one that holds a file (a number column); the name follows.
inline constexpr const char kNotAFileField[] = "字段不能存放文件：";

}  // namespace report_texts
