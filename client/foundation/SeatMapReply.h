// What a seat-map window learns from a reply besides the cell document.
#pragma once

#include <list>
#include <string>

#include "SharedRecords.h"

struct LegendRecord {
  std::string field[7];  // code, price-area key, price, name, colour, extra, available
};

struct SummaryRecord {
  std::string field[4];
};

struct ExportRecord {
  std::string field[6];
};

class CSeatMapReply {
 public:
  CSeatMapReply() = default;
  CSeatMapReply(const CSeatMapReply&) = default;
  CSeatMapReply& operator=(const CSeatMapReply&) = default;
  virtual ~CSeatMapReply() = default;

  bool ParseLegend(std::string text);
  bool ParseLegend2(std::string text);
  bool ParseTableC(std::string text);
  bool ParseTableD(std::string text);

  std::list<LegendRecord> legendList;
  PairList codePairs;
  std::list<SummaryRecord> summaryList;
  std::list<ExportRecord> exportList;
  std::string limitTextA;
  std::string limitTextB;
};
