/*
 * Keeps the changeable state of the seat maps in SQLite and fills it from the built-in demo halls.
 * Prepare has to run first, since it makes the map tables the other queries rely on. It also fills
 * the categories and levels, while seats and stock are filled per session and area when first
 * asked for. A change of category or level goes through Set, which checks session, code and seat
 * keys before it opens its transaction.
 */
#include "MapData.h"

#include <sqlite3.h>

#include <cstdlib>
#include <set>

#include "ReplyTexts.h"
#include "SaleData.h"
#include "SqlStatement.h"

namespace standin {
namespace {

// The primary keys carry the INSERT OR IGNORE logic below: a repeated row is skipped instead of
// failing or overwriting. Codes are unique only within a hall, so L1 of H01 and L1 of H02 are
// different levels.
const char kMapSchema[] =
    "CREATE TABLE IF NOT EXISTS map_categories(hall TEXT, code TEXT, key TEXT, name TEXT, price TEXT, colour TEXT,"
    " seq INTEGER, PRIMARY KEY(hall, code));"
    "CREATE TABLE IF NOT EXISTS map_levels(hall TEXT, code TEXT, name TEXT, price TEXT, colour TEXT, note TEXT,"
    " seq INTEGER, PRIMARY KEY(hall, code));"
    "CREATE TABLE IF NOT EXISTS map_seats(session TEXT, area TEXT, row INTEGER, col INTEGER, category TEXT,"
    " level TEXT, PRIMARY KEY(session, area, row, col));"
    "CREATE TABLE IF NOT EXISTS map_stock(session TEXT, area TEXT, key TEXT, available INTEGER,"
    " PRIMARY KEY(session, area, key));";

// The price levels of the demo halls.
struct LevelSeed {
  const char* hall;
  MapLevel level;
};
// The order within a hall becomes seq, which sets the list order and decides ties in NearestLevel.
// Prices go through atol, so they are written as plain digits.
const LevelSeed kLevels[] = {
    {"H01", {"L1", "特等", "1280", "#B02020", "特等：池座前区中央，贵宾席"}},
    {"H01", {"L2", "一等", "880", "#E04040", "一等：池座前区"}},
    {"H01", {"L3", "二等", "680", "#F0A030", "二等：池座中区"}},
    {"H01", {"L4", "三等", "480", "#3080E0", "三等：池座后区、楼座前排"}},
    {"H01", {"L5", "四等", "280", "#40B060", "四等：池座末排"}},
    {"H01", {"L6", "五等", "180", "#20A0A0", "五等：楼座后排"}},
    {"H02", {"L1", "一等", "200", "#3080E0", "一等：前区"}},
    {"H02", {"L2", "二等", "150", "#8060C0", "二等：中区"}},
    {"H02", {"L3", "三等", "120", "#40B060", "三等：后区"}},
};

// The level a seat starts with: the hall's level whose price is nearest its category's.
std::string NearestLevel(const std::vector<MapLevel>& levels, const std::string& price) {
  std::string code;
  // A negative best means no level has been compared yet. The strict comparison leaves a tie with
  // the earlier level: in H01 a price of 580 is 100 away from both 680 and 480, so L3 is kept.
  long best = -1, target = std::atol(price.c_str());
  for (const MapLevel& level : levels) {
    long distance = std::labs(std::atol(level.price.c_str()) - target);
    if (best < 0 || distance < best) best = distance, code = level.code;
  }
  return code;
}

std::string HallOfSession(sqlite3* db, const std::string& sessionKey) {
  SqlStatement row(db, "SELECT hall FROM sale_sessions WHERE key = ?");
  row.Bind(sessionKey);
  return row.Step() ? row.Text(0) : std::string();
}

}  // namespace

std::optional<SeatRef> ParseSeatKey(const std::string& key) {
  // The key is split from the right, so an area key may itself contain a dash. In A01-5-10 the
  // dashes are at 5 and 3, giving area A01, row 5 and column 10. The test for position 0 keeps
  // second - 1 from wrapping around.
  size_t second = key.rfind('-');
  if (second == std::string::npos || second == 0) return std::nullopt;
  size_t first = key.rfind('-', second - 1);
  if (first == std::string::npos || first == 0) return std::nullopt;
  auto number = [](const std::string& text, int* out) {
    // Four digits at most keep atoi within int, and the digit test refuses signs and spaces. Zero
    // still passes; Set leaves the range to HasSeat.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::atoi(text.c_str());
    return true;
  };
  SeatRef seat;
  seat.area = key.substr(0, first);
  if (!number(key.substr(first + 1, second - first - 1), &seat.row) || !number(key.substr(second + 1), &seat.column))
    return std::nullopt;
  return seat;
}

bool MapData::Prepare(std::string* error) {
  sqlite3* db = m_db->Handle();
  if (!db || sqlite3_exec(db, kMapSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = "cannot make the map tables";
    return false;
  }
  SqlStatement count(db, "SELECT COUNT(*) FROM map_categories");
  // Categories and levels are filled in one transaction, so rows here mean both are done. A level
  // added to kLevels later does not reach a file that is already filled.
  if (count.Step() && count.Int(0) > 0) return true;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  bool ok = true;
  int seq = 0;
  for (const DemoHall& hall : DemoHalls()) {
    for (const DemoArea& area : hall.areas) {
      if (area.kind != kFlagOn) continue;
      for (const DemoCategory& c : area.categories) {
        // A code used in several areas of a hall keeps its first row. After a failure, ok skips
        // the remaining inserts.
        ok = ok && SqlStatement(db, "INSERT OR IGNORE INTO map_categories VALUES(?, ?, ?, ?, ?, ?, ?)")
                       .Bind(hall.key).Bind(c.code).Bind(c.key).Bind(c.name).Bind(c.price).Bind(c.colour).Bind(seq++).Run();
      }
    }
  }
  for (const LevelSeed& seed : kLevels) {
    const MapLevel& l = seed.level;
    ok = ok && SqlStatement(db, "INSERT OR IGNORE INTO map_levels VALUES(?, ?, ?, ?, ?, ?, ?)")
                   .Bind(std::string(seed.hall)).Bind(l.code).Bind(l.name).Bind(l.price).Bind(l.colour).Bind(l.note)
                   .Bind(seq++).Run();
  }
  if (!ok) {
    // Rolling back leaves map_categories empty, so the next Prepare tries again.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (error) *error = "cannot fill the map tables";
    return false;
  }
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string MapData::HallOf(const std::string& sessionKey) { return HallOfSession(m_db->Handle(), sessionKey); }

std::vector<MapCategory> MapData::Categories(const std::string& hallKey) {
  std::vector<MapCategory> list;
  SqlStatement row(m_db->Handle(), "SELECT code, key, name, price, colour FROM map_categories WHERE hall = ? ORDER BY seq");
  row.Bind(hallKey);
  while (row.Step()) list.push_back({row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4)});
  return list;
}

std::vector<MapLevel> MapData::Levels(const std::string& hallKey) {
  std::vector<MapLevel> list;
  SqlStatement row(m_db->Handle(), "SELECT code, name, price, colour, note FROM map_levels WHERE hall = ? ORDER BY seq");
  row.Bind(hallKey);
  while (row.Step()) list.push_back({row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4)});
  return list;
}

std::optional<MapCategory> MapData::Category(const std::string& hallKey, const std::string& code) {
  for (MapCategory& c : Categories(hallKey))
    if (c.code == code) return c;
  return std::nullopt;
}

std::optional<MapLevel> MapData::Level(const std::string& hallKey, const std::string& code) {
  for (MapLevel& l : Levels(hallKey))
    if (l.code == code) return l;
  return std::nullopt;
}

void MapData::EnsureSeats(const std::string& sessionKey, const DemoArea& area) {
  sqlite3* db = m_db->Handle();
  SqlStatement count(db, "SELECT COUNT(*) FROM map_seats WHERE session = ? AND area = ?");
  count.Bind(sessionKey).Bind(area.key);
  // Existing rows may hold changed categories, so they are left alone. An area of another kind
  // gets no seat rows.
  if (!count.Step() || count.Int(0) > 0 || area.kind != kFlagOn) return;
  std::vector<MapLevel> levels = Levels(HallOfSession(db, sessionKey));
  // SQLite does not nest BEGIN, so this must not run inside an open transaction: the COMMIT below
  // would end the caller's.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  SqlStatement insert(db, "INSERT OR IGNORE INTO map_seats VALUES(?, ?, ?, ?, ?, ?)");
  for (int r = 1; r <= area.rows; ++r) {
    const DemoCategory& category = RowCategory(area, r);
    std::string level = NearestLevel(levels, category.price);
    for (int c = 1; c <= area.columns; ++c) {
      if (!HasSeat(area, r, c)) continue;
      insert.Reset();
      insert.Bind(sessionKey).Bind(area.key).Bind(r).Bind(c).Bind(category.code).Bind(level).Run();
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

MapSeats MapData::Seats(const std::string& sessionKey, const DemoArea& area) {
  EnsureSeats(sessionKey, area);
  // The map sorts by row, then column, which gives the replies their seat order without an ORDER
  // BY.
  MapSeats seats;
  SqlStatement row(m_db->Handle(), "SELECT row, col, category, level FROM map_seats WHERE session = ? AND area = ?");
  row.Bind(sessionKey).Bind(area.key);
  while (row.Step()) seats[{static_cast<int>(row.Int(0)), static_cast<int>(row.Int(1))}] = {row.Text(2), row.Text(3)};
  return seats;
}

bool MapData::SetCategory(const std::string& sessionKey, const std::vector<std::string>& seatKeys, const std::string& code,
                          std::string* why) {
  return Set("category", sessionKey, seatKeys, code, why);
}

bool MapData::SetLevel(const std::string& sessionKey, const std::vector<std::string>& seatKeys, const std::string& code,
                       std::string* why) {
  return Set("level", sessionKey, seatKeys, code, why);
}

// SQLite cannot bind a column name, so it is joined into the SQL as text and must stay one of the
// two literals passed above. why is written without a null test.
bool MapData::Set(const char* column, const std::string& sessionKey, const std::vector<std::string>& seatKeys,
                  const std::string& code, std::string* why) {
  sqlite3* db = m_db->Handle();
  std::string hallKey = HallOfSession(db, sessionKey);
  const DemoHall* hall = FindDemoHall(hallKey);
  if (!hall) {
    *why = "场次不存在：" + sessionKey;
    return false;
  }
  bool isCategory = std::string(column) == "category";
  // An empty code is accepted for a category, where it clears the seat, but refused for a level,
  // as no level has an empty code.
  if (isCategory ? !code.empty() && !Category(hallKey, code) : !Level(hallKey, code)) {
    *why = (isCategory ? "票价类别不存在：" : "票价等级不存在：") + code;
    return false;
  }
  if (seatKeys.empty()) {
    *why = "没有选择座位";
    return false;
  }
  // Every seat is checked before anything changes.
  std::vector<SeatRef> seats;
  for (const std::string& key : seatKeys) {
    std::optional<SeatRef> seat = ParseSeatKey(key);
    const DemoArea* area = seat ? FindDemoArea(*hall, seat->area) : nullptr;
    if (!area || !HasSeat(*area, seat->row, seat->column)) {
      *why = "座位不存在：" + key;
      return false;
    }
    // The UPDATE below would succeed without changing anything if the area had no rows yet. This
    // comes before BEGIN because EnsureSeats runs its own transaction.
    EnsureSeats(sessionKey, *area);
    seats.push_back(*seat);
  }
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::string sql = std::string("UPDATE map_seats SET ") + column + " = ? WHERE session = ? AND area = ? AND row = ? AND col = ?";
  SqlStatement update(db, sql.c_str());
  bool ok = true;
  for (const SeatRef& seat : seats) {
    update.Reset();
    ok = ok && update.Bind(code).Bind(sessionKey).Bind(seat.area).Bind(seat.row).Bind(seat.column).Run();
  }
  if (!ok) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    *why = "保存失败";
    return false;
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return true;
}

void MapData::EnsureStock(const std::string& sessionKey, const DemoArea& area) {
  // OR IGNORE keeps a count that sales have lowered; replacing the row would refill the stock at
  // each call.
  SqlStatement insert(m_db->Handle(), "INSERT OR IGNORE INTO map_stock VALUES(?, ?, ?, ?)");
  for (const DemoCategory& c : area.categories) {
    insert.Reset();
    insert.Bind(sessionKey).Bind(area.key).Bind(c.key).Bind(c.available).Run();
  }
}

int MapData::Available(const std::string& sessionKey, const DemoArea& area, const std::string& categoryKey) {
  EnsureStock(sessionKey, area);
  SqlStatement row(m_db->Handle(), "SELECT available FROM map_stock WHERE session = ? AND area = ? AND key = ?");
  row.Bind(sessionKey).Bind(area.key).Bind(categoryKey);
  return row.Step() ? static_cast<int>(row.Int(0)) : 0;
}

bool MapData::TakeQuantity(const std::string& sessionKey, const DemoArea& area, const std::string& categoryKey, int count) {
  // A negative count would raise the stock through the subtraction.
  if (count < 1) return false;
  EnsureStock(sessionKey, area);
  // Test and subtraction are one statement, so no other change can come between them. With 3 left,
  // taking 4 matches no row and returns false, while taking 3 leaves 0.
  SqlStatement take(m_db->Handle(),
                    "UPDATE map_stock SET available = available - ?1 WHERE session = ?2 AND area = ?3 AND key = ?4"
                    " AND available >= ?1");
  take.Bind(count).Bind(sessionKey).Bind(area.key).Bind(categoryKey);
  return take.Run() && sqlite3_changes(m_db->Handle()) == 1;
}

}  // namespace standin
