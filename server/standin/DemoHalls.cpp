/*
 * Computes the demo halls and the XML replies about them from fixed tables: seat maps, legends,
 * session lists, the cascade of areas, sections, rows and seats, and the record query. The halls
 * are built once, and lookups hand out pointers into them. HasSeat decides where a seat exists;
 * seat numbers, counts, cells and cascade items all follow from it. Cascade codes form a round
 * trip: a reply for an area lists section codes, a reply for a section lists row codes, and
 * ParseCode takes them apart when they come back.
 */
#include "DemoHalls.h"

#include <algorithm>
#include <cstdlib>

#include "FormBody.h"
#include "SaleProtocol.h"

namespace standin {
namespace {

// The message text of the stand-in's seat-map replies.
constexpr char kReplyMessage[] = "查询成功";

// Begins with a space so that calls can be chained after an element name. Only the value is
// escaped, so the name must already be valid markup.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

std::string Element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

std::string Pair(const char* element, const char* codeName, const std::string& code, const char* nameName,
                 const std::string& name) {
  return std::string("<") + element + Attr(codeName, code) + Attr(nameName, name) + "/>";
}

std::vector<DemoHall> MakeHalls() {
  DemoArea stalls;
  stalls.key = "A01";
  stalls.name = "池座";
  stalls.kind = kFlagOn;
  stalls.rows = 46;
  stalls.columns = 72;
  stalls.extra = "1F";
  // Aisles keep their column numbers but hold no seat. Here they leave the sections 1-18, 20-37,
  // 39-54 and 56-72.
  stalls.aisleColumns = {19, 38, 55};
  stalls.categories = {{"C880", "P1", "880", "VIP", "#E04040", 0},
                       {"C680", "P2", "680", "甲等", "#F0A030", 0},
                       {"C480", "P3", "480", "乙等", "#3080E0", 0},
                       {"C280", "P4", "280", "丙等", "#40B060", 0}};
  // Runs parallel to categories: entry i is the first row of category i, so row 20 is still C680
  // and row 21 is C480. The values must ascend, because CategoryIndex keeps the last one that
  // matches.
  stalls.categoryFirstRows = {1, 9, 21, 35};
  stalls.itemX = 230, stalls.itemY = 170, stalls.itemWidth = 340, stalls.itemHeight = 250;

  DemoArea balcony;
  balcony.key = "A02";
  balcony.name = "楼座";
  balcony.kind = kFlagOn;
  balcony.rows = 12;
  balcony.columns = 40;
  balcony.extra = "2F";
  balcony.aisleColumns = {20};
  balcony.categories = {{"C380", "P5", "380", "楼座甲", "#A060D0", 0}, {"C180", "P6", "180", "楼座乙", "#20A0A0", 0}};
  balcony.categoryFirstRows = {1, 7};
  balcony.itemX = 150, balcony.itemY = 450, balcony.itemWidth = 500, balcony.itemHeight = 100;

  DemoArea boxes;
  boxes.key = "A03";
  boxes.name = "包厢";
  // This kind is sold by quantity: HasSeat refuses every position in it, and the last number of
  // each category is the count offered.
  boxes.kind = kFlagOff;
  boxes.extra = "2F";
  // The last category is sold out.
  boxes.categories = {{"C1280", "P7", "1280", "包厢", "#D0A000", 24},
                      {"C980", "P8", "980", "包厢边座", "#C08040", 16},
                      {"C780", "P9", "780", "包厢后座", "#A08060", 8},
                      {"C580", "P10", "580", "包厢站席", "#808080", 0}};
  boxes.itemX = 60, boxes.itemY = 170, boxes.itemWidth = 130, boxes.itemHeight = 250;

  DemoHall grand;
  grand.key = "H01";
  grand.name = "大剧院";
  grand.picture = "grand-theatre.png";
  grand.areas = {stalls, balcony, boxes};

  DemoArea studioSeats;
  studioSeats.key = "B01";
  studioSeats.name = "散座";
  studioSeats.kind = kFlagOn;
  studioSeats.rows = 20;
  studioSeats.columns = 30;
  studioSeats.extra = "1F";
  studioSeats.aisleColumns = {15};
  studioSeats.categories = {{"C200", "Q1", "200", "普通", "#3080E0", 0}, {"C120", "Q2", "120", "学生", "#40B060", 0}};
  studioSeats.categoryFirstRows = {1, 15};
  studioSeats.itemX = 200, studioSeats.itemY = 200, studioSeats.itemWidth = 400, studioSeats.itemHeight = 300;

  DemoHall studio;
  studio.key = "H02";
  studio.name = "小剧场";
  studio.picture = "studio.png";
  studio.areas = {studioSeats};
  return {grand, studio};
}

// The last start at or before the row wins: in the stalls row 22 passes 1, 9 and 21 and gives
// index 2. A row before the first start gives 0. The final cap keeps the index inside categories
// if there are more starts than categories; the area must have at least one category, or the
// result is -1.
int CategoryIndex(const DemoArea& area, int row) {
  int index = 0;
  for (size_t i = 0; i < area.categoryFirstRows.size(); ++i) {
    if (row >= area.categoryFirstRows[i]) index = static_cast<int>(i);
  }
  return std::min<int>(index, static_cast<int>(area.categories.size()) - 1);
}

// Sections are the runs of seat columns between aisles, numbered from 1.
int SectionOf(const DemoArea& area, int column) {
  // Adds one for each aisle to the left of the column: in the stalls column 20 is in section 2 and
  // column 60 in section 4. An aisle column itself counts to the section on its left, so callers
  // test HasSeat first.
  int section = 1;
  for (int aisle : area.aisleColumns) {
    if (column > aisle) ++section;
  }
  return section;
}

int SectionCount(const DemoArea& area) { return static_cast<int>(area.aisleColumns.size()) + 1; }

std::string SectionName(const DemoArea& area, int section) {
  static const char* const kNames[] = {"左区", "左中区", "右中区", "右区"};
  // With two sections the second one is the right side, while the second entry of the table is the
  // left middle.
  if (SectionCount(area) == 2) return section == 1 ? "左区" : "右区";
  return section >= 1 && section <= 4 ? kNames[section - 1] : "区" + std::to_string(section);
}

// The seat number within its row, counted from the left over the seats only.
int SeatNumber(const DemoArea& area, int row, int column) {
  // In row 1 of the stalls the first three columns are cut off, so column 4 is seat 1, and column
  // 20, behind the aisle at 19, is seat 16. For a column without a seat the result is the number
  // of seats to its left.
  int number = 0;
  for (int c = 1; c <= column; ++c) {
    if (HasSeat(area, row, c)) ++number;
  }
  return number;
}

std::string SeatKey(const DemoArea& area, int row, int column) {
  return area.key + "-" + std::to_string(row) + "-" + std::to_string(column);
}

std::string RowText(int row) { return std::to_string(row) + "排"; }

// Splits "A01-S2" or "A01-S2-R10" into its parts; false when it is not such a code.
bool ParseCode(const std::string& code, std::string* area, int* section, int* row) {
  // In "A01-S2-R10" the marks are found at 3 and 6, so the section text is the one character from
  // 5 and the row is read from 8. Nothing before "-S" means no area, and the code is refused.
  size_t s = code.find("-S");
  if (s == std::string::npos || s == 0) return false;
  *area = code.substr(0, s);
  size_t r = code.find("-R", s + 2);
  std::string sectionText = code.substr(s + 2, r == std::string::npos ? std::string::npos : r - s - 2);
  *section = std::atoi(sectionText.c_str());
  *row = r == std::string::npos ? 0 : std::atoi(code.c_str() + r + 2);
  // atoi gives 0 for text that is no number, so "A01-Sx" fails here. The outputs are already
  // written by then and mean something only when the result is true. The row is not judged: it is
  // 0 for a section code, which callers that need a row must test.
  return *section > 0;
}

// Searches hall by hall and returns the first match, so area keys have to be unique across all
// halls, not just within one.
const DemoArea* FindAreaAnywhere(const std::string& key) {
  for (const DemoHall& hall : DemoHalls()) {
    if (const DemoArea* area = FindDemoArea(hall, key)) return area;
  }
  return nullptr;
}

// The first list carries the entries that open a further level, the second the items to pick. Both
// elements are written even when empty, so three empty arguments make the well-formed answer for
// an unknown code.
std::string CascadeReply(const std::string& caption, const std::string& list1, const std::string& list2) {
  return std::string(kReplyPrologue) + "<msg>" + Element("capt", caption) + "<list>" + list1 +
         "</list><lst>" + list2 + "</lst></msg>";
}

std::string CategoryItems(const DemoArea& area, int fromRow, int toRow) {
  std::string items;
  std::vector<bool> seen(area.categories.size(), area.kind != kFlagOn);  // quantity areas: every category
  // Marks the categories that the rows touch, with the range clipped to the area: rows 8 to 10 of
  // the stalls mark C880 and C680. Marking first and writing afterwards lists each category once,
  // in table order.
  for (int r = std::max(1, fromRow); r <= std::min(area.rows, toRow); ++r) seen[CategoryIndex(area, r)] = true;
  for (size_t i = 0; i < area.categories.size(); ++i) {
    if (!seen[i]) continue;
    const DemoCategory& c = area.categories[i];
    items += Pair("t", kCascadeAttrNames[1][0], c.key, kCascadeAttrNames[1][1], c.name + " " + c.price);
  }
  return items;
}

}  // namespace

// Built on the first call and kept until the program ends, which is why pointers to halls and
// areas may be held after a lookup. The initialisation of a local static is thread-safe.
const std::vector<DemoHall>& DemoHalls() {
  static const std::vector<DemoHall> halls = MakeHalls();
  return halls;
}

const DemoHall* FindDemoHall(const std::string& hallKey) {
  for (const DemoHall& hall : DemoHalls()) {
    if (hall.key == hallKey) return &hall;
  }
  return nullptr;
}

const std::vector<DemoCode>& DemoGenres() {
  static const std::vector<DemoCode> genres = {{"G1", "舞蹈", ""}, {"G2", "戏剧", ""}, {"G3", "音乐", ""}};
  return genres;
}

// The third field is the code of an entry in DemoGenres, so a new show needs a genre that exists
// there.
const std::vector<DemoCode>& DemoShows() {
  static const std::vector<DemoCode> shows = {{"S101", "天鹅湖", "G1"},     {"S102", "胡桃夹子", "G1"},
                                              {"S201", "雷雨", "G2"},       {"S202", "茶馆", "G2"},
                                              {"S301", "新年音乐会", "G3"}, {"S302", "钢琴独奏会", "G3"}};
  return shows;
}

const std::vector<DemoCode>& DemoStates() {
  static const std::vector<DemoCode> states = {{kOnSaleState, "在售", ""}, {"K2", "预售", ""}};
  return states;
}

// Twelve sessions, three pages of the picker: the four on sale come first.
const std::vector<DemoSessionSeed>& DemoSessionSeeds() {
  // The second field must be a code from DemoShows and the third a hall key from MakeHalls;
  // FindDemoHall returns null for a key it does not know.
  static const std::vector<DemoSessionSeed> seeds = {
      {"SES-1001", "S101", "H01", 3, "19:30", kOnSaleState, "21"},
      {"SES-1002", "S102", "H01", 4, "19:30", kOnSaleState, "21"},
      {"SES-2001", "S201", "H02", 5, "14:00", kOnSaleState, "21"},
      {"SES-2002", "S202", "H02", 6, "19:00", kOnSaleState, "21"},
      {"SES-1003", "S101", "H01", 10, "14:00", "K2", "1"},
      {"SES-1004", "S102", "H01", 11, "19:30", "K2", "1"},
      {"SES-2003", "S201", "H02", 12, "19:00", "K2", "1"},
      {"SES-2004", "S202", "H02", 13, "14:00", "K2", "1"},
      {"SES-3001", "S301", "H01", 20, "19:30", "K2", "1"},
      {"SES-3002", "S301", "H01", 21, "19:30", "K2", "1"},
      {"SES-3003", "S302", "H02", 25, "19:30", "K2", "1"},
      {"SES-3004", "S302", "H02", 26, "19:30", "K2", "1"},
  };
  return seeds;
}

const DemoArea* FindDemoArea(const DemoHall& hall, const std::string& areaKey) {
  for (const DemoArea& area : hall.areas) {
    if (area.key == areaKey) return &area;
  }
  return nullptr;
}

// The one test of whether a position holds a seat; positions outside the grid are allowed and give
// false. The narrowing takes 4 - row columns off both ends of the first three rows: of 72 columns,
// row 1 keeps 4 to 69, row 2 keeps 3 to 70 and row 3 keeps 2 to 71.
bool HasSeat(const DemoArea& area, int row, int column) {
  if (area.kind != kFlagOn || row < 1 || column < 1 || row > area.rows || column > area.columns) return false;
  if (std::find(area.aisleColumns.begin(), area.aisleColumns.end(), column) != area.aisleColumns.end()) return false;
  // The front rows are narrower, so the hall is not a plain rectangle.
  if (row <= 3 && (column <= 4 - row || column > area.columns - (4 - row))) return false;
  return true;
}

bool IsSold(const DemoArea& area, int row, int column) {
  // Depends on nothing but its arguments, so a seat has the same state in every reply and after a
  // restart. Only the last character of the area key enters, so the key must not be empty, and A01
  // and B01 share one pattern.
  unsigned h = static_cast<unsigned>(row * 131 + column * 71 + static_cast<int>(area.key.back()) * 17);
  // The product wraps at 32 bits, which is well defined for unsigned, and the shift leaves its top
  // four bits, 0 to 15. Three of these sixteen values count as sold.
  return (h * 2654435761u >> 28) < 3;  // about one seat in five
}

bool IsSoldIn(const std::string& sessionKey, const DemoArea& area, int row, int column) {
  unsigned h = static_cast<unsigned>(row * 131 + column * 71 + static_cast<int>(area.key.back()) * 17);
  // Each character of the session key is mixed in, so sessions in the same hall get patterns of
  // their own. An empty key gives the same answer as IsSold. The cast keeps the result independent
  // of whether char is signed.
  for (char c : sessionKey) h = h * 31 + static_cast<unsigned char>(c);
  return (h * 2654435761u >> 28) < 3;
}

// The stalls have 46 rows of 69 seats, less the 12 cut from the front rows, which makes 3162. An
// area sold by quantity counts 0.
int SeatCount(const DemoArea& area) {
  int count = 0;
  for (int r = 1; r <= area.rows; ++r)
    for (int c = 1; c <= area.columns; ++c) count += HasSeat(area, r, c) ? 1 : 0;
  return count;
}

std::string SessionRows(const std::vector<DemoSession>& sessions) {
  std::string xml = "<ses>";
  for (const DemoSession& s : sessions) {
    xml += "<s";
    // Names and values are matched by index alone, so the order of field has to follow
    // kSessionAttrNames.
    for (int i = 0; i < 10; ++i) xml += Attr(kSessionAttrNames[i], s.field[i]);
    xml += "/>";
  }
  return xml + "</ses>";
}


// Sends all sessions at once, so the title, which holds the page count in SessionPageReply, is
// fixed at 1. The note holds the number of sessions in both replies.
std::string SessionCatalogReply(const std::vector<DemoSession>& sessions) {
  std::string xml = std::string(kReplyPrologue) + "<head><title>1</title><note>" + std::to_string(sessions.size()) +
                    "</note></head>" + SessionRows(sessions);
  // Two show types share a name on purpose: a name looked up finds the first one.
  xml += "<tA>" + Pair("t", kPairAttrCode, "T1", kPairAttrName, "芭蕾") + Pair("t", kPairAttrCode, "T2", kPairAttrName, "话剧") +
         Pair("t", kPairAttrCode, "T3", kPairAttrName, "芭蕾") + "</tA>";
  xml += "<tabB>";
  for (const DemoHall& hall : DemoHalls()) xml += Pair("t", kPairAttrCode, hall.key, kPairAttrName, hall.name);
  xml += "</tabB><tC>" + Pair("t", kPairAttrCode, kFlagOff, kPairAttrName, "在售") +
         Pair("t", kPairAttrCode, kFlagOn, kPairAttrName, "停售") + "</tC>";
  return xml;
}

std::string SessionPageReply(const std::vector<DemoSession>& all, int page) {
  const int perPage = 2;
  // Rounds up: five sessions give (5 + 1) / 2 = 3 pages, and an empty list gives 0.
  int pages = static_cast<int>((all.size() + perPage - 1) / perPage);
  std::vector<DemoSession> rows;
  for (size_t i = 0; i < all.size(); ++i) {
    // Pages count from 0: of five sessions, page 1 holds the entries 2 and 3, and page 2 holds
    // only entry 4. A page out of range yields no rows, while the head still gives the totals.
    if (static_cast<int>(i) / perPage == page) rows.push_back(all[i]);
  }
  return std::string(kReplyPrologue) + "<head><title>" + std::to_string(pages) + "</title><note>" +
         std::to_string(all.size()) + "</note></head>" + SessionRows(rows);
}

// K1 and K3 carry the same name, so only the code tells these two entries apart.
std::string CodeTableReply() {
  return std::string("<c>") + Pair("x", kPairAttrCode, "K1", kPairAttrName, "全价票") +
         Pair("x", kPairAttrCode, "K2", kPairAttrName, "学生票") + Pair("x", kPairAttrCode, "K3", kPairAttrName, "全价票") +
         Pair("x", kPairAttrCode, "K4", kPairAttrName, "赠票") + "</c>";
}

std::string AreaReply(const DemoArea& area, const std::string& saleFlags) {
  // Without flags the whole block is left out rather than sent empty. The record has no prologue
  // of its own, since SeatMapReply appends it to a legend that has already written one.
  std::string flags = saleFlags.empty() ? std::string() : kSaleFlagsOpen + XmlEscape(saleFlags) + kSaleFlagsClose;
  return std::string("<area>") + Element("name", area.name) + Element("key", area.key) + Element("kind", area.kind) +
         Element("rows", std::to_string(area.rows)) + Element("cols", std::to_string(area.columns)) +
         Element("extra", area.extra) + flags + "</area>";
}

// The reference points into the area passed in, so it must not outlive that area.
const DemoCategory& RowCategory(const DemoArea& area, int row) { return area.categories[CategoryIndex(area, row)]; }
std::string SeatKeyOf(const DemoArea& area, int row, int column) { return SeatKey(area, row, column); }
int SeatNumberOf(const DemoArea& area, int row, int column) { return SeatNumber(area, row, column); }
std::string RowTextOf(int row) { return RowText(row); }

// Writes one cell per seat, row by row, and skips positions without one, so a cell's place comes
// from its row and col attributes and not from its order. An empty soldSeats falls back to IsSold,
// and an empty categories to the row table of the area.
std::string CellDocument(const DemoArea& area, const SoldSeats& soldSeats, bool ticketTexts,
                         const SeatCategories& categories) {
  auto isSold = [&](int r, int c) { return soldSeats ? soldSeats(r, c) : IsSold(area, r, c); };
  // Stands in when the categories callback returns null: the seat is still written, white unless
  // sold, with empty name, price and key. It is static because category below is a reference to
  // it.
  static const DemoCategory kNoCategory = {"", "", "", "", "#FFFFFF", 0};
  std::string xml;
  // Only an allocation hint, which spares repeated growth: the stalls reserve 46 * 72 * 170 =
  // 563040 bytes. The cast comes first so that the product is computed in size_t.
  xml.reserve(static_cast<size_t>(area.rows) * area.columns * 170);
  xml += std::string(kMapDocOpen) + "<cells>";
  for (int r = 1; r <= area.rows; ++r) {
    for (int c = 1; c <= area.columns; ++c) {
      if (!HasSeat(area, r, c)) continue;
      const DemoCategory* found = categories ? categories(r, c) : &area.categories[CategoryIndex(area, r)];
      const DemoCategory& category = found ? *found : kNoCategory;
      bool sold = isSold(r, c);
      std::string number = std::to_string(SeatNumber(area, r, c));
      xml += "<cell row=\"" + std::to_string(r) + "\" col=\"" + std::to_string(c) + "\"";
      // Grey replaces the category colour of a sold seat, but its category name, price and key are
      // still sent below.
      xml += Attr("colour", sold ? std::string("#B0B0B0") : category.colour);
      xml += Attr("caption", number);
      xml += Attr(kCellAttrKind, kFlagOn);
      // The position decides which name from kSeatAttrNames a value gets, so both lists must
      // change together. The ninth value is the sold flag, the tenth the category key.
      const std::string values[10] = {SeatKey(area, r, c), area.name, RowText(r), number + "号", area.extra,
                                      number, category.name, category.price, sold ? kFlagOn : kFlagOff, category.key};
      for (int i = 0; i < 10; ++i) xml += Attr(kSeatAttrNames[i], values[i]);
      // Splits the place into the texts for a ticket: row 5, seat 7 of the stalls becomes "池座5排",
      // "7号" and "1F".
      if (ticketTexts) {
        xml += Attr(kSaleSeatAttrNames[0], area.name + RowText(r));
        xml += Attr(kSaleSeatAttrNames[1], number + "号");
        xml += Attr(kSaleSeatAttrNames[2], area.extra);
      }
      xml += "/>";
    }
  }
  xml += std::string("</cells>") + kMapDocClose;
  return xml;
}

std::string LegendReply(const DemoArea& area) { return LegendReply(std::vector<const DemoArea*>{&area}); }

std::string LegendReply(const std::vector<const DemoArea*>& areas) {
  // The prologue stands here, so a legend has to come first in any reply that is put together from
  // several parts, as in SeatMapReply.
  std::string xml = std::string(kReplyPrologue) + kMessageOpenTag + kReplyMessage + kMessageCloseTag + kLegendBlockStart;
  for (const DemoArea* area : areas) {
    // Categories are not merged across areas: the same key in two areas is listed twice.
    for (const DemoCategory& c : area->categories) {
      xml += std::string("<t") + Attr(kLegendAttrCode, c.code) + Attr(kLegendAttrKey, c.key) +
             Attr(kLegendAttrPrice, c.price) + Attr(kLegendAttrName, c.name) + Attr(kLegendAttrColour, c.colour) + "/>";
    }
  }
  xml += std::string(kLegendBlockEnd) + "<codes>" + Pair("c", kPairAttrCode, "K1", kPairAttrName, "全价票") +
         Pair("c", kPairAttrCode, "K2", kPairAttrName, "学生票") + "</codes>" + Element("limitA", kDemoAmountLimitA) +
         Element("limitB", kDemoAmountLimitB);
  return xml;
}

std::string QuantityLegendReply(const DemoArea& area, const AvailableQuantities& available) {
  std::string xml = std::string(kReplyPrologue) + "<reply>" + kMessageOpenTag + kReplyMessage + kMessageCloseTag + "<qty>";
  // A category with nothing left is still listed, with 0 available. The callback, when given,
  // replaces the count from the table.
  for (const DemoCategory& c : area.categories) {
    xml += std::string("<q") + Attr(kSeatAttrPriceArea, c.key) + Attr(kQuantityAttrPrice, c.price) +
           Attr(kLegendAttrName, c.name) + Attr(kLegendAttrColour, c.colour) + Attr(kQuantityAttrExtra, area.extra) +
           Attr(kQuantityAttrAvailable, std::to_string(available ? available(c) : c.available)) + "/>";
  }
  return xml + "</qty></reply>";
}

std::string SeatMapReply(const DemoHall& hall, const DemoArea& area, const SoldSeats& sold) {
  // Areas sold by quantity have no cells to draw, so they get only the quantities and the area
  // record. The sold callback is not used for them; the counts come from the table.
  if (area.kind != kFlagOn) return QuantityLegendReply(area) + AreaReply(area);
  // The legend block, then the area record, then the cell document: each window cuts what it needs.
  return LegendReply(area) + AreaReply(area) + kMapCaptionOpen + XmlEscape(hall.name + " " + area.name) +
         kMapCaptionClose + CellDocument(area, sold);
}

std::string SecondChoicesReply(const std::string& firstCode) {
  struct Choice {
    const char* first;
    const char* code;
    const char* name;
  };
  static const Choice kChoices[] = {{"W", "0101", "东城售票点"}, {"W", "0102", "西城售票点"}, {"N", "WEB", "官网"},
                                    {"N", "APP", "手机客户端"},  {"P", "CALL", "呼叫中心"}};
  std::string xml = "<p>";
  for (const Choice& c : kChoices) {
    // Compares by content, since firstCode is a std::string. "W" selects 0101 and 0102; an unknown
    // code leaves the list empty.
    if (firstCode == c.first) xml += Pair("x", kPairTableAttrNames[0], c.code, kPairTableAttrNames[1], c.name);
  }
  return xml + "</p>";
}

std::string CascadeAreaReply(const DemoArea* area) {
  if (!area) return CascadeReply("", "", "");
  std::string sections;
  if (area->kind == kFlagOn) {
    // For the stalls this writes the codes A01-S1 to A01-S4, the form that ParseCode reads back in
    // CascadeSectionReply.
    for (int s = 1; s <= SectionCount(*area); ++s) {
      sections += Pair("o", kCascadeAttrNames[0][0], area->key + "-S" + std::to_string(s), kCascadeAttrNames[0][1],
                       SectionName(*area, s));
    }
  }
  // An area sold by quantity has no sections: its categories are the items.
  return CascadeReply("区段", sections, CategoryItems(*area, 1, std::max(area->rows, 1)));
}

std::string CascadeSectionReply(const DemoArea* area, const std::string& sectionCode) {
  std::string areaKey;
  int section = 0, row = 0;
  // The order of the tests matters: the null check protects the later use of area, and areaKey is
  // filled only once ParseCode has run. The last test refuses a code that belongs to another area
  // than the one passed.
  if (!area || !ParseCode(sectionCode, &areaKey, &section, &row) || areaKey != area->key) return CascadeReply("", "", "");
  std::string rows;
  for (int r = 1; r <= area->rows; ++r) {
    // Every row of the area is listed whatever the section, but its code keeps the section:
    // section 2 gives A01-S2-R1 and so on, which CascadeRowReply needs to pick the seats.
    rows += Pair("o", kCascadeAttrNames[0][0], sectionCode + "-R" + std::to_string(r), kCascadeAttrNames[0][1], RowText(r));
  }
  // No caption: the client shows its default caption of the third level.
  return CascadeReply("", rows, CategoryItems(*area, 1, area->rows));
}

std::string CascadeRowReply(const DemoArea* area, const std::string& rowCode) {
  std::string areaKey;
  int section = 0, row = 0;
  // A section code also passes ParseCode, but with row 0, and is refused by the last test.
  if (!area || !ParseCode(rowCode, &areaKey, &section, &row) || areaKey != area->key || row < 1) {
    return CascadeReply("", "", "");
  }
  std::string seats;
  for (int c = 1; c <= area->columns; ++c) {
    // For A01-S2-R10 the columns 20 to 37 remain. Their seat numbers are 19 to 36, because
    // numbering runs through the row and does not start again in each section. A row past the end
    // of the area has no seats and gives an empty list.
    if (!HasSeat(*area, row, c) || SectionOf(*area, c) != section) continue;
    seats += Pair("t", kCascadeAttrNames[1][0], SeatKey(*area, row, c), kCascadeAttrNames[1][1],
                  RowText(row) + std::to_string(SeatNumber(*area, row, c)) + "号");
  }
  return CascadeReply("座位", "", seats);
}

// Null for a malformed code or an unknown area; CascadeSectionReply and CascadeRowReply accept
// that and answer with empty lists.
const DemoArea* AreaOfCode(const std::string& code) {
  std::string areaKey;
  int section = 0, row = 0;
  return ParseCode(code, &areaKey, &section, &row) ? FindAreaAnywhere(areaKey) : nullptr;
}

}  // namespace standin

namespace standin {

std::string QueryRecordsReply(const std::string& sessionKey, const DemoHall* hall) {
  // The record count in the head is written out by hand, so it has to change together with kRows.
  std::string xml = std::string(kReplyPrologue) + "<msg><head><title>1</title><note>3</note></head><recs>";
  struct Row {
    const char* key;
    const char* buyer;
    const char* phone;
    const char* time;
    const char* amount;
    const char* seat;
    const char* state;
    const char* check;
  };
  static const Row kRows[] = {{"R-0001", "王芳", "13800000001", "2026-12-01 10:12", "1360", "池座 5排7号", "已付", "0"},
                              {"R-0002", "刘洋", "13800000002", "2026-12-02 15:40", "480", "池座 22排30号", "预留", "0"},
                              {"R-0003", "陈静", "13800000003", "2026-12-03 09:05", "2560", "包厢 2张", "已付", "1"}};
  for (const Row& r : kRows) {
    // Puts the session key in second place among the eight fields of a row, which makes the nine
    // values that kQueryRecordAttrNames names by index. The same records are thus returned for
    // whichever session is asked for.
    const std::string values[9] = {r.key, sessionKey, r.buyer, r.phone, r.time, r.amount, r.seat, r.state, r.check};
    xml += "<r";
    for (int i = 0; i < 9; ++i) xml += Attr(kQueryRecordAttrNames[i], values[i]);
    xml += "/>";
  }
  xml += "</recs><la>";
  static const char* const kChannels[][2] = {{"W", "窗口"}, {"N", "网络"}, {"P", "电话"}};
  for (auto& c : kChannels) xml += Pair("x", kQueryListAttrNames[0][0], c[0], kQueryListAttrNames[0][1], c[1]);
  xml += "</la><lbbb>";
  // Without a hall the area list stays empty, but its element is still written.
  if (hall) {
    for (const DemoArea& area : hall->areas)
      xml += Pair("x", kQueryListAttrNames[1][0], area.key, kQueryListAttrNames[1][1], area.name);
  }
  return xml + "</lbbb></msg>";
}

}  // namespace standin
