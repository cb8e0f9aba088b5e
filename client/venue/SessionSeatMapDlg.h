// The session seat map: the module window in which an operator marks seats of one session's area,
// gives them a price category on the server (or clears it), sees the categories counted in a
// legend with the server's summary under it, and exports the session's seat list to a workbook.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SeatMapModule.h"

inline constexpr int kSessionSeatMapTemplate = 152;

class CSessionSeatMapDlg : public CSeatMapModule {
  DECLARE_DYNAMIC(CSessionSeatMapDlg)

 public:
  enum { IDD = kSessionSeatMapTemplate };
  CSessionSeatMapDlg();

  // The operator's commands.
  void AssignCategory();
  void ResetCategory();
  void RequestExportList();
  void RequestSummaryList();
  // A successful category reply: the category sent and the value of the reply go into the
  // cells of the seats sent.
  void ApplyCategory(std::string value);

  // Writes the export list of the reply model as a workbook at path (sheet: the table's name).
  // body is the export reply, tested for being one.
  void ExportToExcel(std::string body, std::string path, std::string sheet);
  // The name of the installed spreadsheet driver, or empty.
  static std::string FindExcelDriver();
  // An INSERT value: the text between single quotes, each quote in it doubled.
  static std::string SqlLiteral(const std::string& value);
  // The connection text of the export for a driver and a workbook path.
  static std::string ConnectText(const std::string& driver, const std::string& path);

 protected:
  const char* LoadPath() const override;
  const char* LoadAction() const override;
  std::string ChoiceText(const LegendRecord& record) const override { return record.field[1]; }
  void OnAreaPicked() override;
  void OnMapApplied() override { RequestSummaryList(); }
  void OnOwnReply(const std::string& path, const std::string& body) override;
  void FillLegend(LegendPainting& layout) const override;

  afx_msg void OnAssignButton() { AssignCategory(); }
  afx_msg void OnResetButton() { ResetCategory(); }
  afx_msg void OnExportButton() { RequestExportList(); }
  DECLARE_MESSAGE_MAP()

 public:
  // What the category request out sent: the code and key its reply applies (empty: cleared)
  // and the cells of its seats.
  std::string m_sentCode;
  std::string m_sentKey;
  std::vector<std::pair<int, int>> m_sentCells;

 private:
  void SendCategory(const std::string& piece, const std::string& code, const std::string& key);
};
