// The seat edit dialog of the seat-layout editor: the seat number, three coded values chosen
// down cascading lists from the server, and the state of the seat at one grid cell. An empty
// cell gets a new seat; a seat is changed in place. IDOK means the server took the change.
#pragma once

#include <list>

#include "ReferenceData.h"
#include "RequestClient.h"
#include "SharedRecords.h"
#include "afxwin.h"

class CSeatEditDlg : public CDialog {
 public:
  enum { IDD = 138 };
  explicit CSeatEditDlg(CWnd* pParent = nullptr);
  ~CSeatEditDlg() override;

  CEdit m_number;
  // A copy of the editor's selection, one record; fields 1, 6, 9, 10 and 11 carry the layout's
  // title, area key, layout, session and hall.
  std::list<CSeatInfo> m_seats;
  int m_layoutMode = 0;
  CCascadeLists m_level1;
  CCascadeLists m_level2;
  CCascadeLists m_level3;
  CRequestClient m_client;
  CComboBox m_level1Choice;  // 1062
  CComboBox m_level2Choice;  // 1063
  CComboBox m_leafChoice;    // 1061
  CButton m_state;           // 1060

  // Selects the item of exactly this name (same length and characters); an empty name selects
  // nothing. False when no item has it.
  static bool SelectExactName(CComboBox& box, const std::string& name);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // OK: checks the input and sends the save; the dialog ends on the server's success.
  void OnOK() override;
  void Save();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLevel1Changed();
  afx_msg void OnLevel2Changed();
  afx_msg void OnLeafChanged();
  afx_msg void OnNumberChanged();
  afx_msg void OnStateClicked();
  DECLARE_MESSAGE_MAP()

 private:
  CSeatInfo& Seat() { return m_seats.front(); }
  void SendRequest(const char* path, const char* composedPath, const char* tag, const std::string& body);
  void RequestLevel1();
  void RequestLevel2(const std::string& level1Code);
  void RequestLevel3(const std::string& level2Code);
  // Fills a combo with the names of a list, after an empty item when asked.
  static void Fill(CComboBox& box, const PairList& list, bool emptyFirst);
  void FillLeaves(const PairList& list);
  void EnableLevel(int label, CComboBox& box, bool enabled);
  // The preselection of a level (1 to 3) from the seat's stored codes: once per level, none
  // after the operator changed a level box, and never over a kind the operator chose.
  void Preselect(int level);
  void ShowStoredValues();
  std::string Text(CWnd& control) const;

  // The list the kind box was last filled from: its names are looked up there.
  const PairList* m_leafSource = nullptr;
  bool m_preselected[4] = {false, false, false, false};
  bool m_levelsTouched = false;
  bool m_leafTouched = false;
  bool m_valuesShown = false;
  bool m_valuesTouched = false;
  bool m_settingText = false;
  bool m_saving = false;
};
