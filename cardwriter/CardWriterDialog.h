// The card-writer dialog: writes the two blocks of the caller's card data, lets the operator
// read them back, re-write and re-read, and accepts the card only once it was read back intact.
#pragma once

#include <afxwin.h>

#include <array>

#include "SerialPort.h"
#include "resource.h"

class CardWriterDialog : public CDialog {
 public:
  enum { IDD = IDD_CARD_WRITER };
  static constexpr size_t kReplyCapacity = 2048;

  explicit CardWriterDialog(const char* data, CWnd* parent = nullptr);

  bool AppendReplyByte(BYTE byte);
  const BYTE* GetReply(size_t* length) const;
  void ClearReply();

  CString BuildTrackA() const;
  CString BuildTrackB() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void WriteCard();
  afx_msg void ReadBack();
  afx_msg LRESULT OnCommNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  // Buttons, as a set.
  enum : unsigned { kOk = 1, kCancel = 2, kRewrite = 4, kReread = 8, kReadBack = 16 };

  bool SendCommand(const std::vector<BYTE>& command, int pending, const char* status);
  void JudgeCompleteReply(const BYTE* reply, size_t length);
  void Finish(const char* status, unsigned buttons);
  void Fail(const char* status);
  void Show(const char* status, unsigned buttons);
  void StopTimers();

  CButton m_ok;
  CButton m_cancel;
  CButton m_rewrite;
  CButton m_reread;
  CButton m_readBack;
  CString m_status;
  std::array<BYTE, kReplyCapacity> m_reply{};
  size_t m_replyLength;
  CString m_data;
  SerialPort m_port;
  int m_pending;
  int m_timerRunning;  // IDT_REPLY_TIMEOUT while the reply timer runs, else 0
  bool m_commandTimerRunning;
  bool m_verified;  // the card was read back with both blocks intact
  CString TrackB;
  CString TrackA;
};
