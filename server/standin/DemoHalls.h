// The demo halls, areas and show sessions of the stand-in server, and the reply texts built from
// them: session catalogs and pages, code lists, cascades, area records, legends and the grid
// control's cell documents of the seat maps. The shapes are those of docs/protocol.md.
#pragma once

#include <functional>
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
  // Where the area's clickable item lies on the venue picture.
  int itemX = 0, itemY = 0, itemWidth = 0, itemHeight = 0;
};

struct DemoHall {
  std::string key;
  std::string name;
  std::string picture;  // the venue picture's file name
  std::vector<DemoArea> areas;
};

// A show session as the client gets it (the ten fields of its record) and its hall.
struct DemoSession {
  std::string field[10];
  std::string hallKey;
};

// What the database is filled with on the first start: genres (the picker's first level), shows
// of a genre (second level), sale states (the kind list) and sessions of a show in a hall.
struct DemoCode {
  std::string code;
  std::string name;
  std::string parent;  // a show's genre
};
struct DemoSessionSeed {
  std::string key, showCode, hallKey;
  int dayOffset;  // days after the first start
  std::string time, stateCode, saleFlags;
};
const std::vector<DemoCode>& DemoGenres();
const std::vector<DemoCode>& DemoShows();
const std::vector<DemoCode>& DemoStates();
const std::vector<DemoSessionSeed>& DemoSessionSeeds();
// The state of sessions on sale (the other one is advance sale).
inline constexpr char kOnSaleState[] = "K1";

const std::vector<DemoHall>& DemoHalls();
const DemoHall* FindDemoHall(const std::string& hallKey);
const DemoArea* FindDemoArea(const DemoHall& hall, const std::string& areaKey);
// The area a section or row code of the cascade ("A01-S2", "A01-S2-R10") belongs to.
const DemoArea* AreaOfCode(const std::string& code);

// Whether the area has a seat at a grid position, and whether that seat is sold: IsSold is the
// pattern of the seat maps made without a session, IsSoldIn the one a session starts with.
bool HasSeat(const DemoArea& area, int row, int column);
bool IsSold(const DemoArea& area, int row, int column);
bool IsSoldIn(const std::string& sessionKey, const DemoArea& area, int row, int column);
int SeatCount(const DemoArea& area);
// The sold seats of an area as (row, column); an empty function takes IsSold.
using SoldSeats = std::function<bool(int row, int column)>;
// The category a seat has (null: none); an empty function takes the category of its row's band.
using SeatCategories = std::function<const DemoCategory*(int row, int column)>;
// The tickets of a category of an area sold by quantity still to sell; an empty function takes
// the demo's own number.
using AvailableQuantities = std::function<int(const DemoCategory& category)>;

// A seat's category by the band of rows it is in, its key ("A01-5-10"), its number within its
// row, and the text of a row.
const DemoCategory& RowCategory(const DemoArea& area, int row);
std::string SeatKeyOf(const DemoArea& area, int row, int column);
int SeatNumberOf(const DemoArea& area, int row, int column);
std::string RowTextOf(int row);

// The two amount limits of an order that the legends carry (the checkout takes the smaller).
inline constexpr char kDemoAmountLimitA[] = "20000";
inline constexpr char kDemoAmountLimitB[] = "30000";

// Reply texts. Those that the loaders cut start with the 39-character declaration.
std::string SessionCatalogReply(const std::vector<DemoSession>& sessions);
std::string SessionPageReply(const std::vector<DemoSession>& sessions, int page);
std::string SessionRows(const std::vector<DemoSession>& sessions);
std::string CodeTableReply();
// The area record; saleFlags, when given, rides inside it between kSaleFlagsOpen/Close.
std::string AreaReply(const DemoArea& area, const std::string& saleFlags = std::string());
// With ticketTexts the cells also carry the printed texts kSaleSeatAttrNames.
// A seat without a category is white and names no category or price.
std::string CellDocument(const DemoArea& area, const SoldSeats& sold = SoldSeats(), bool ticketTexts = false,
                         const SeatCategories& categories = SeatCategories());
std::string LegendReply(const DemoArea& area);
// The legend of several areas at once (a session's whole hall), categories in area order.
std::string LegendReply(const std::vector<const DemoArea*>& areas);
std::string QuantityLegendReply(const DemoArea& area, const AvailableQuantities& available = AvailableQuantities());
std::string SeatMapReply(const DemoHall& hall, const DemoArea& area, const SoldSeats& sold = SoldSeats());
// The record query's first reply: records, the channel list and the areas of the session's hall.
std::string QueryRecordsReply(const std::string& sessionKey, const DemoHall* hall);
std::string SecondChoicesReply(const std::string& firstCode);
std::string CascadeAreaReply(const DemoArea* area);
std::string CascadeSectionReply(const DemoArea* area, const std::string& sectionCode);
std::string CascadeRowReply(const DemoArea* area, const std::string& rowCode);

}  // namespace standin
