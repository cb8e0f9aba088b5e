/*
 * Constructing the form runs FormCreate, which makes the connection, the report, its exporters and
 * the numbered slots, pairing each query or procedure with a dataset that reads it. Attach then
 * hands one such dataset to the report. FrmMain starts null, and constructing a form does not set
 * it.
 */
#include "UnitMain.h"

TFrmMain* FrmMain = nullptr;
unsigned char Ready = 0;
unsigned char NoConnectReady = 0;
int SqlCount = 0;
int RsCount = 0;
int ReportBusy = 0;

// Recursive, so a member run from a modal window's message loop can lock again on the same thread.
// The mutex is never deleted and thus outlives all static destruction.
std::recursive_mutex& UnitLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

TFrmMain::TFrmMain(vcl::TComponent* owner) : vcl::TForm(owner) {
  BorderStyle = vcl::bsNoneForm;
  Visible = false;
  SetClientSize(160, 141);
  FormCreate(this);
}

void TFrmMain::FormCreate(vcl::TObject*) {
  Report = new vcl::TReport(this);
  Connection = new vcl::TADOConnection(this);
  Connection->LoginPrompt = false;
  RTFExport = new vcl::TRTFExport(this);
  XLSExport = new vcl::TXLSExport(this);
  XMLExport = new vcl::TXMLExport(this);
  BMPExport = new vcl::TBMPExport(this);
  JPEGExport = new vcl::TJPEGExport(this);
  TIFFExport = new vcl::TTIFFExport(this);
  TXTExport = new vcl::TTXTExport(this);
  HTMLExport = new vcl::THTMLExport(this);
  PDFExport = new vcl::TPDFExport(this);
  for (int i = 1; i < kSlotCount; ++i) {
    SqlQuery[i] = new vcl::TADOQuery(this);
    SqlQuery[i]->SetConnection(Connection);
    SqlDataset[i] = new vcl::TReportDataset(this, SqlQuery[i]);
    // No connection is set on this group, unlike the other two.
    RsQuery[i] = new vcl::TADOQuery(this);
    RsDataset[i] = new vcl::TReportDataset(this, RsQuery[i]);
    Proc[i] = new vcl::TADOStoredProc(this);
    Proc[i]->CommandTimeout = kProcedureTimeoutSeconds;
    Proc[i]->SetConnection(Connection);
    ProcDataset[i] = new vcl::TReportDataset(this, Proc[i]);
  }
}

void TFrmMain::Attach(vcl::TReportDataset* dataset, const std::string& prefix, int number) {
  Report->DataSets.clear();
  Report->DataSets.push_back(dataset);
  // A blank pending name counts as unset: prefix 数据集 with number 3 then gives 数据集3.
  if (!vcl::Trim(PendingDatasetName).empty()) {
    dataset->UserName = PendingDatasetName;
    PendingDatasetName.clear();
  } else {
    dataset->UserName = prefix + vcl::IntToStr(number);
  }
}
