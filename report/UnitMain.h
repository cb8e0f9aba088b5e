// The hidden host form of the report control and the state that every control instance in the
// process shares: the form, the two readiness flags and the two slot counters.
#pragma once

#include <mutex>
#include <string>

#include "ADODB.hpp"
#include "Forms.hpp"
#include "ReportEngine.hpp"

// Slots 1 to 24 of each group are made; the members use 1 to 23 (0 is never made).
const int kSlotCount = 25;
const int kLastUsedSlot = 23;
const int kProcedureTimeoutSeconds = 999999;

class TFrmMain : public vcl::TForm {
 public:
  explicit TFrmMain(vcl::TComponent* owner);
  void FormCreate(vcl::TObject* sender);
  // Leaves exactly the dataset in the report's list, named by the pending name when one is set
  // (which is then used up), else by prefix and number.
  void Attach(vcl::TReportDataset* dataset, const std::string& prefix, int number);

  vcl::TADOConnection* Connection = nullptr;
  vcl::TReport* Report = nullptr;
  vcl::TADOQuery* SqlQuery[kSlotCount] = {};
  vcl::TReportDataset* SqlDataset[kSlotCount] = {};
  vcl::TADOQuery* RsQuery[kSlotCount] = {};
  vcl::TReportDataset* RsDataset[kSlotCount] = {};
  vcl::TADOStoredProc* Proc[kSlotCount] = {};
  vcl::TReportDataset* ProcDataset[kSlotCount] = {};
  std::string PendingDatasetName;
  vcl::TRTFExport* RTFExport = nullptr;
  vcl::TXLSExport* XLSExport = nullptr;
  vcl::TXMLExport* XMLExport = nullptr;
  vcl::TBMPExport* BMPExport = nullptr;
  vcl::TJPEGExport* JPEGExport = nullptr;
  vcl::TTIFFExport* TIFFExport = nullptr;
  vcl::TTXTExport* TXTExport = nullptr;
  vcl::THTMLExport* HTMLExport = nullptr;
  vcl::TPDFExport* PDFExport = nullptr;
};

// Unit-wide state. Every member that reads or changes it holds UnitLock() for the whole
// operation, so that one instance cannot free the form while another is using it.
extern TFrmMain* FrmMain;
extern unsigned char Ready;
extern unsigned char NoConnectReady;
extern int SqlCount;
extern int RsCount;
// Report members under way on the stack of the thread holding the lock: a modal report window's
// message loop can run other members, which must not free the form the window shows.
extern int ReportBusy;
std::recursive_mutex& UnitLock();
