// Fixed texts of the card writer.
#pragma once

// Status line.
constexpr char kStatusWriting[] = "请写卡......";
constexpr char kStatusSwiping[] = "请刷卡......";
constexpr char kStatusWritten[] = "写卡成功！";
constexpr char kStatusNotWritten[] = "写卡失败！";
constexpr char kStatusVerified[] = "回读成功！";
constexpr char kStatusDataDiffers[] = "回读成功，但数据错误,请重新写卡！";
constexpr char kStatusNotRead[] = "读卡失败！";
constexpr char kStatusReadFailed[] = "曾经......";  // the port gave no bytes for a notification
constexpr char kStatusOverflow[] = "溢出错误";     // the reply buffer is full
constexpr char kStatusTooLong[] = "操作失败,报文超长！";
constexpr char kStatusBadFrame[] = "操作失败,报文有错！";
constexpr char kStatusTimeout[] = "操作失败，读写超时！";
constexpr char kStatusPortFailed[] = "串口打开失败,请检查写卡器！";

// Buttons.
constexpr char kButtonOk[] = "确定";
constexpr char kButtonCancel[] = "取消";
constexpr char kButtonReread[] = "重读";
constexpr char kButtonRewrite[] = "重写";
constexpr char kButtonReadBack[] = "回读";
