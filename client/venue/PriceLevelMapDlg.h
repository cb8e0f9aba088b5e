// The price-level map: the module window in which an operator marks seats of one session's area
// and gives them a price level on the server; an area sold by quantity shows the server's page of
// its price levels in a modal window instead.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SeatMapModule.h"

inline constexpr int kPriceLevelMapTemplate = 146;

class CPriceLevelMapDlg : public CSeatMapModule {
  DECLARE_DYNAMIC(CPriceLevelMapDlg)

 public:
  enum { IDD = kPriceLevelMapTemplate };
  CPriceLevelMapDlg();

  void SubmitPriceLevel();
  // A successful assignment: the level sent goes into the cells of the seats sent.
  void ApplyPriceLevel();
  // The address of the server page of an area sold by quantity.
  std::string PriceLevelPageUrl() const;

 protected:
  const char* LoadPath() const override;
  const char* LoadAction() const override;
  std::string ChoiceText(const LegendRecord& record) const override;
  void OnAreaPicked() override { Reload(); }
  void LoadMap() override;
  void OnOwnReply(const std::string& path, const std::string& body) override;
  void FillLegend(LegendPainting& layout) const override;

  afx_msg void OnAssignButton() { SubmitPriceLevel(); }
  DECLARE_MESSAGE_MAP()

 private:
  // What the level request out sent: its code, the item text and colour it writes.
  std::string m_sentCode;
  std::string m_sentItem;
  std::string m_sentColour;
  std::vector<std::pair<int, int>> m_sentCells;
};
