// The demo halls, areas and show sessions of the stand-in server, and the reply texts built from
// them: session catalogs and pages, code lists, cascades, area records, legends and the grid
// control's cell documents of the seat maps. The shapes are those of docs/protocol.md.
#pragma once

#include <string>
#include <vector>

namespace standin {

struct DemoCategory {
  std::string code;   // legend field 0
  std::string key;    // price-area key of the seats
  std::string price;
  std::string name;
  std::string colour;
  int available = 0;  // for areas sold by quantity
};

struct DemoArea {
  std::string key;
  std::string name;
  std::string kind;  // the on flag: a seat map; the off flag: sold by quantity
  int rows = 0;
  int columns = 0;
  std::string extra;
  std::vector<int> aisleColumns;  // columns without seats
  std::vector<DemoCategory> categories;
  // The category of the seats of a row (1-based), by bands of rows.
  std::vector<int> categoryFirstRows;
};

struct DemoHall {
  std::string key;
  std::string name;
  std::string picture;  // the venue picture's file name
  std::vector<DemoArea> areas;
};

struct DemoSession {
  std::string field[10];
  std::string hallKey;
};

const std::vector<DemoHall>& DemoHalls();
const std::vector<DemoSession>& DemoSessions();
const DemoSession* FindDemoSession(const std::string& key);
const DemoHall* HallOfSession(const std::string& sessionKey);
const DemoArea* FindDemoArea(const DemoHall& hall, const std::string& areaKey);
// The area a section or row code of the cascade ("A01-S2", "A01-S2-R10") belongs to.
const DemoArea* AreaOfCode(const std::string& code);

// Whether the area has a seat at a grid position, and whether that seat is sold.
bool HasSeat(const DemoArea& area, int row, int column);
bool IsSold(const DemoArea& area, int row, int column);
int SeatCount(const DemoArea& area);

// Reply texts. Those that the loaders cut start with the 39-character declaration.
std::string SessionCatalogReply();
std::string SessionPageReply(int page);
std::string CodeTableReply();
std::string AreaReply(const DemoArea& area);
std::string CellDocument(const DemoArea& area);
std::string LegendReply(const DemoArea& area);
std::string QuantityLegendReply(const DemoArea& area);
std::string SeatMapReply(const DemoHall& hall, const DemoArea& area);
std::string SummaryReply(const DemoArea& area);
std::string ExportReply(const DemoArea& area);
// The record query's first reply: records, the channel list and the areas of the session.
std::string QueryRecordsReply(const std::string& sessionKey);
std::string SecondChoicesReply(const std::string& firstCode);
std::string CascadeAreaReply(const DemoArea* area);
std::string CascadeSectionReply(const DemoArea* area, const std::string& sectionCode);
std::string CascadeRowReply(const DemoArea* area, const std::string& rowCode);

}  // namespace standin
