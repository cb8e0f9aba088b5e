// The ticket print dialog: run modally by the sale screen after an order whose tickets are to be
// printed. It never shows itself: it reads the print mode from qnSetPrint.ini in the system
// folder, lets its owner trigger the print-data request, and prints every ticket through the
// grid template (grid mode) or the ticket device (device mode), keeping the owner's progress bar
// moving. It ends with IDOK only when every ticket was printed, IDCANCEL when no print mode is
// set, and IDABORT otherwise; Printed() then tells which tickets were.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "GridControl.h"
#include "PrintReplies.h"
#include "RequestClient.h"
#include "TicketPrintControls.h"
#include "TicketPrintList.h"
#include "afxdisp.h"

class CTicketSaleDlg;

inline constexpr int kTicketPrintTemplate = 124;
// To the owner (both posted): WPARAM the dialog; WPARAM the phase or ticket number, LPARAM the
// step of the owner's 0..1000 progress bar.
#define WM_PRINT_READY (WM_USER + 0x230)
#define WM_PRINT_PROGRESS (WM_USER + 0x231)

class CTicketPrintDlg : public CDialog {
 public:
  enum { IDD = kTicketPrintTemplate };
  explicit CTicketPrintDlg(CTicketSaleDlg* owner);
  ~CTicketPrintDlg() override;

  // Sends the print-data request of the dialog's tickets, or ends it when there is no print
  // mode (IDCANCEL) or no ticket (IDABORT). The owner sets the hand-over flag first.
  static void SendPrintRequest(CTicketPrintDlg* dialog);
  void PrintByGrid();
  void PrintByDevice(std::string body);
  // Dispatches every waiting message; false, with WM_QUIT posted again, when it met WM_QUIT.
  bool PumpMessages();

  void SetItemValue(CGridItem& item, const std::string& templateText, const std::string& value);
  static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
  bool InsertImageDocument(const std::string& picture, const std::string& x, const std::string& y,
                           const std::string& key);
  bool PlaceCodeImage(const std::string& code, int x, int y);
  bool InsertCodeDocument(const std::string& rendered, int x, int y, int kind);
  bool PrintCurrentTicket();

  // One flag per ticket, in list order: printed or not.
  const std::vector<bool>& Printed() const { return m_printed; }
  // The owner's progress bar runs from 0 to 1000: this much a ticket, at least 1.
  static long ProgressStep(size_t tickets);
  // How long the dialog waits for its owner and the reply before it gives up.
  static unsigned ReplyLimitMs();

  CTicketSaleDlg* m_owner;
  CRequestClient m_client;
  CTicketPrintList m_tickets;
  CPrintJobReply m_jobReply;
  CDevicePrintReply m_deviceReply;
  std::list<std::string> m_orderKeys;
  CGridControl m_grid;                // 1000
  CTicketDeviceCtrl m_codeControl;    // 1100
  CHostedControlA m_deviceControl;    // 1097
  CHostedControlB m_targetControl;    // 1049
  BYTE m_handOver = 0;  // set: the price (ticket field 8) is printed blank
  int m_mode = -1;
  CString m_deviceSetting;
  CString m_gridPrintTarget;
  std::string m_areaKey;
  std::string m_imageText;
  std::string m_codeText;
  std::string m_template;
  std::string m_areaText;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  void PrepareFirstCell();
  void ReadGridPrintTarget();
  // Ends the dialog: IDOK when there were tickets and every one was printed, else IDABORT.
  void Finish();
  // Whether the lists the run steps with the tickets hold an entry for every ticket; tells the
  // operator which one is short when not.
  bool ListsCover(std::initializer_list<std::pair<const char*, size_t>> lists);
  void PostProgress(WPARAM phase, LPARAM step);
  void ShowUnusableReply(const std::string& body);
  std::string TicketCode(const std::string& entry, const std::string& part1, const std::string& part2,
                         const std::string& part3, const std::string& part4, const std::string& key,
                         const CTicketPrintInfo& ticket);

  std::vector<bool> m_printed;
  bool m_finished = false;
};
