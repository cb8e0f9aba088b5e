// Two panels of the checkout, each inside a collapsible panel: the session with the ticket count,
// the server time, the amount and the red countdown of the hold time (which closes the checkout
// when it runs out), and the sale options (category type, option code, discount percent,
// reservation days with the expiry they give, three check boxes).
#pragma once

#include <string>

#include "afxwin.h"

class CCheckoutDlg;

inline constexpr int kCheckoutInfoTemplate = 116;
inline constexpr int kSaleOptionsTemplate = 117;
// Posted (0, 0) to the checkout, two parents up, after every change of the options.
inline constexpr UINT WM_SALE_OPTIONS_CHANGED = 0x593;

// A percent the options panel takes: at most three digits, below 101.
bool IsPercentText(const std::string& text);

class CCheckoutInfoPanel : public CDialog {
  DECLARE_DYNAMIC(CCheckoutInfoPanel)

 public:
  enum { IDD = kCheckoutInfoTemplate };
  CCheckoutInfoPanel();
  ~CCheckoutInfoPanel() override;

  // Starts the countdown from the reply's hold time and fills the labels.
  void Show(CCheckoutDlg* owner);

  int m_seconds = 0;
  CCheckoutDlg* m_owner = nullptr;
  CStatic m_showLabel;     // 1021
  CStatic m_hallLabel;     // 1022
  CStatic m_dateLabel;     // 1023
  CStatic m_countLabel;    // 1024
  CStatic m_timeLabel;     // 1025
  CStatic m_amountLabel;   // 1026
  CStatic m_countdown;     // 1044

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH m_brush = nullptr;
};

class CSaleOptionsPanel : public CDialog {
  DECLARE_DYNAMIC(CSaleOptionsPanel)

 public:
  enum { IDD = kSaleOptionsTemplate };
  CSaleOptionsPanel();
  ~CSaleOptionsPanel() override;

  // Fills the combos from the checkout's reply and selects their first entries.
  void Init(CCheckoutDlg* owner);
  // Takes the choices from the controls; false (with its message unless quiet) when the percent
  // or the days are not valid, or the reply has no categories.
  bool Read(bool quiet);
  bool CheckPercent(bool quiet);
  void OnTypeChanged();
  void OnOptionChanged();
  void OnExtrasClicked();
  // The expiry label := the server time + the days; empty when the server time is not one.
  void UpdateExpiry();
  // The percent the amount is computed with and the order carries: the typed one, the default
  // when none is typed.
  std::string EffectivePercent() const;

  CCheckoutDlg* m_owner = nullptr;
  CComboBox m_typeCombo;    // 1028
  CComboBox m_optionCombo;  // 1029
  CEdit m_percentEdit;      // 1030
  CButton m_box1026;
  BYTE m_percentEnabled = 0;
  BYTE m_extrasEnabled = 0;
  std::string m_typeCode;
  std::string m_optionCode;
  CString m_percentText;
  BYTE m_check1027 = 0;
  BYTE m_check1026 = 0;
  BYTE m_check1081 = 0;
  std::string m_extrasText;
  std::string m_boxCode;
  CStatic m_expiryLabel;  // 1048
  int m_days = 1;
  CEdit m_daysEdit;  // 1031

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnDaysChanged();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void NotifyOwner();
  bool SpecialSession() const;
  // The days edit's text as days when it is a whole number of 1 to 90; 0 otherwise.
  int TypedDays() const;
  void ShowExpiry(int days);
  HBRUSH m_brush = nullptr;
};
