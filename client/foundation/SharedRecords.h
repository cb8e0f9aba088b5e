// Small records passed between the sale, assignment and seat-map windows, always by value.
#pragma once

#include <list>
#include <string>
#include <utility>

#include "ReplyTexts.h"

// One seat picked on a seat map, or one ticket unit of a quantity sale.
class CSeatInfo {
 public:
  CSeatInfo() = default;
  CSeatInfo(const CSeatInfo&) = default;
  CSeatInfo& operator=(const CSeatInfo&) = default;
  virtual ~CSeatInfo() = default;

  std::string field0;  // seat key
  std::string field1;  // area name
  std::string field2;
  std::string field3;
  std::string field4;
  std::string field5;
  std::string field6;  // price category name
  std::string field7;  // list price
  std::string field8;  // seat state
  std::string field9;  // price-area key
  int column = 0;      // 1-based grid column
  int row = 0;         // 1-based grid row
  std::string field10;  // bundle-share flag
  std::string field11;  // price text computed at checkout
};

// Selections are kept ascending by row, then column.
void SortSeatsByPosition(std::list<CSeatInfo>& seats);

struct CShowSession {
  std::string field[10];
};
// Field 9 is the number of areas; empty or "1" both mean one area.
int AreaCountOf(const CShowSession& session);

struct CQueryRecord {
  std::string field[9];
};

using CodePair = std::pair<std::string, std::string>;  // code, name
using PairList = std::list<CodePair>;

class CSessionCatalog {
 public:
  PairList table0;
  PairList table1;
  PairList table2;
  PairList table3;
  std::list<CShowSession> sessions;
  std::string header1;
  std::string header2;
};

class CAreaInfo {
 public:
  CAreaInfo() = default;
  CAreaInfo(const CAreaInfo&) = default;
  CAreaInfo& operator=(const CAreaInfo&) = default;
  virtual ~CAreaInfo() = default;

  std::string field[6];  // name, key, kind, rows, columns, extra
};

// Fills the area from an area reply. A reply that does not parse, or lacks a node, never leaves
// a value of the previous area behind.
bool ParseAreaInfo(CAreaInfo& area, std::string text);
