/*
 * Stores assignment records in SQLite, searches them, and gives seats or ticket quantities to
 * them. Prepare makes the tables and, when they hold no record, has Fill write the demo records;
 * the other methods need those tables. An assignment first runs its matching check, then writes
 * the taken seats or quantities, the items and the record's new state inside InTransaction, so a
 * failed step undoes the ones before it. Search and Find share one column list, which ReadRecord
 * reads by position.
 */
#include "AssignData.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>

#include "AssignProtocol.h"
#include "MapData.h"
#include "SaleData.h"
#include "SqlStatement.h"

namespace standin {
namespace {

// Fill inserts into assign_records without naming columns, so its bind order must follow this
// column order. In assign_items a seat assignment leaves category empty and a quantity assignment
// leaves seat empty.
const char kAssignSchema[] =
    "CREATE TABLE IF NOT EXISTS assign_records(key TEXT PRIMARY KEY, session TEXT, area TEXT, buyer TEXT, phone TEXT,"
    " created TEXT, channel TEXT, office TEXT, category TEXT, section TEXT, seatrow TEXT, tickets INTEGER,"
    " amount TEXT, seat TEXT, state TEXT, chck TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS assign_items(id INTEGER PRIMARY KEY AUTOINCREMENT, record TEXT, seat TEXT,"
    " category TEXT, quantity INTEGER, value TEXT);";

// ReadRecord takes these by index, so a column added or moved here must be changed there too. seq
// is left out because it serves only to sort.
const char kRecordColumns[] =
    "key, session, area, buyer, phone, created, channel, office, category, section, seatrow, tickets, amount, seat,"
    " state, chck";

// The filters of a search, numbered so that each value is bound once.
const char kRecordFilter[] =
    " FROM assign_records r WHERE session = ?1"
    " AND (?2 = '' OR instr(key, ?2) > 0 OR instr(buyer, ?2) > 0 OR instr(phone, ?2) > 0 OR instr(seat, ?2) > 0)"
    " AND (?3 = '' OR created >= ?3) AND (?4 = '' OR created <= ?4) AND (?5 = '' OR channel = ?5)"
    " AND (?6 = '' OR office = ?6) AND (?7 = '' OR area = ?7) AND (?8 = '' OR section = ?8)"
    " AND (?9 = '' OR seatrow = ?9)"
    " AND (?10 = '' OR category = ?10 OR EXISTS (SELECT 1 FROM assign_items i WHERE i.record = r.key AND i.seat = ?10))"
    " AND (?11 = '' OR instr(buyer, ?11) > 0) AND (?12 = '' OR instr(phone, ?12) > 0)";

// Fill stores this state, and both kinds of assignment replace it with the next one.
constexpr char kStateWaiting[] = "待分配";
constexpr char kStateAssigned[] = "已分配";

// The records every session starts with: buyer, area (an index into the hall's areas), whether
// the record asks for the check, channel and office, category (an index), tickets wanted.
struct RecordSeed {
  const char* buyer;
  int area;
  bool check;
  const char* channel;
  const char* office;
  int category;
  int tickets;
};
// Eighteen records per session. Fill takes the area and category indexes modulo what the hall has,
// so area 2 in a hall of two areas becomes area 0.
const RecordSeed kSeeds[] = {
    {"王芳", 0, false, "W", "0101", 0, 2},       {"华夏旅行社", 0, true, "N", "WEB", 1, 6},
    {"刘洋", 2, false, "P", "CALL", 0, 3},       {"青年旅行社", 0, false, "W", "0102", 2, 8},
    {"陈静", 1, true, "N", "APP", 0, 2},         {"国际旅行社", 2, true, "W", "0101", 1, 4},
    {"李娜", 0, false, "P", "CALL", 3, 2},       {"阳光旅行社", 0, true, "W", "0101", 0, 5},
    {"张伟", 1, false, "N", "WEB", 1, 2},        {"春秋旅行社", 0, false, "N", "APP", 2, 6},
    {"赵敏", 2, false, "W", "0102", 2, 2},       {"海天旅行社", 0, true, "P", "CALL", 1, 4},
    {"孙磊", 0, false, "W", "0101", 3, 3},       {"中旅旅行社", 1, false, "N", "WEB", 0, 5},
    {"周杰", 0, true, "W", "0102", 0, 2},        {"锦江旅行社", 2, false, "P", "CALL", 0, 3},
    {"吴昊", 0, false, "N", "APP", 2, 2},        {"春天旅行社", 0, true, "W", "0101", 1, 6},
};

// Tests the shape alone, not the ranges: month 13 passes. The fixed width matters because the
// search compares times as text, which gives time order only when the digits line up.
bool IsDateTime(const std::string& text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7 || i == 10 || i == 13 || i == 16) continue;
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// One to six digits, so the later atol and atoi calls see at most 999999 and cannot overflow an
// int.
bool IsDigits(const std::string& text) {
  return !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
}

// A time days before the day's noon, moved on by minutes, as "YYYY-MM-DD HH:MM:SS".
std::string TimeBefore(const std::string& today, int days, int minutes) {
  // today must start with year, month and day in the form YYYY-MM-DD, as the parts are cut out by
  // position; substr throws on a text too short for them.
  struct tm fields {};
  fields.tm_year = std::atoi(today.substr(0, 4).c_str()) - 1900;
  fields.tm_mon = std::atoi(today.substr(5, 2).c_str()) - 1;
  fields.tm_mday = std::atoi(today.substr(8, 2).c_str()) - days;
  fields.tm_hour = 9;
  fields.tm_min = minutes;
  fields.tm_isdst = -1;
  // mktime brings the fields into range, so callers may pass large offsets. Starting from 9:00,
  // 391 minutes become 15:31, and a day of zero or below falls into the month before.
  std::mktime(&fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return text;
}

AssignRecord ReadRecord(SqlStatement& row) {
  AssignRecord r;
  // The order is that of kRecordColumns: the eleven texts are columns 0 to 10, followed by the
  // integer tickets at 11 and four more texts.
  std::string* texts[11] = {&r.key,     &r.session, &r.area,     &r.buyer,    &r.phone,  &r.created,
                            &r.channel, &r.office,  &r.category, &r.section, &r.seatRow};
  for (int i = 0; i < 11; ++i) *texts[i] = row.Text(i);
  r.tickets = static_cast<int>(row.Int(11));
  r.amount = row.Text(12);
  r.seat = row.Text(13);
  r.state = row.Text(14);
  r.check = row.Text(15);
  return r;
}

// Binds ?1 to ?12 of kRecordFilter in number order, so the order of the calls is what ties a value
// to its filter. Search binds ?13 and ?14 itself afterwards.
void BindCriteria(SqlStatement& statement, const RecordCriteria& c) {
  statement.Bind(c.session).Bind(c.keyword);
  // A time of the wrong shape is bound as an empty text, which switches that limit off instead of
  // making the search find nothing.
  statement.Bind(IsDateTime(c.from) ? c.from : std::string()).Bind(IsDateTime(c.to) ? c.to : std::string());
  statement.Bind(c.channel).Bind(c.office).Bind(c.area).Bind(c.section).Bind(c.seatRow).Bind(c.item).Bind(c.buyer).Bind(c.phone);
}

// The area of a record in its session's hall; null when either is unknown.
const DemoArea* AreaOf(TicketDatabase& db, const AssignRecord& record) {
  std::optional<DemoSession> session = SaleData(db).FindSession(record.session);
  const DemoHall* hall = session ? FindDemoHall(session->hallKey) : nullptr;
  return hall ? FindDemoArea(*hall, record.area) : nullptr;
}

const DemoCategory* CategoryOf(const DemoArea& area, const std::string& key) {
  for (const DemoCategory& c : area.categories)
    if (c.key == key) return &c;
  return nullptr;
}

// An empty code is refused, so an assignment needs a value that was really chosen.
bool KnownValue(const std::string& code) {
  for (const AssignValue& v : AssignValues())
    if (!code.empty() && v.code == code) return true;
  return false;
}

// Runs a change in one transaction: committed when change answers true, else undone.
template <class Change>
bool InTransaction(sqlite3* db, Change change) {
  // BEGIN IMMEDIATE takes the write lock at once, so a competing writer makes this fail before
  // change has run. SQLite refuses a BEGIN inside an open transaction, so these calls cannot be
  // nested.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // A failed COMMIT is treated like a failed change: the rollback closes the transaction, so the
  // connection can begin another.
  if (!change() || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

}  // namespace

// StatusXml offers this list and KnownValue accepts from it, so a value added here is both shown
// and allowed.
const std::vector<AssignValue>& AssignValues() {
  static const std::vector<AssignValue> values = {{"V1", "团体票"}, {"V2", "赠票"}, {"V3", "工作票"}, {"V4", "预留票"}};
  return values;
}

bool AssignData::Prepare(const std::string& today, std::string* error) {
  sqlite3* db = m_db->Handle();
  if (!db || sqlite3_exec(db, kAssignSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = "cannot make the assignment tables";
    return false;
  }
  SqlStatement count(db, "SELECT COUNT(*) FROM assign_records");
  // Existing records are left alone, so their created times stay relative to the day of the first
  // fill.
  if (count.Step() && count.Int(0) > 0) return true;
  return Fill(today, error);
}

bool AssignData::Fill(const std::string& today, std::string* error) {
  sqlite3* db = m_db->Handle();
  // Runs on across the sessions and gives Search its stable order.
  int seq = 0;
  bool ok = InTransaction(db, [&] {
    SqlStatement insert(db, "INSERT INTO assign_records VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const DemoSessionSeed& session : DemoSessionSeeds()) {
      const DemoHall* hall = FindDemoHall(session.hallKey);
      if (!hall || hall->areas.empty()) continue;
      int i = 0;
      for (const RecordSeed& seed : kSeeds) {
        // The remainder keeps a seed usable in a hall with fewer areas or categories. It needs an
        // area with at least one category.
        const DemoArea& area = hall->areas[static_cast<size_t>(seed.area) % hall->areas.size()];
        const DemoCategory& category = area.categories[static_cast<size_t>(seed.category) % area.categories.size()];
        char key[32];
        // Uses the part of the session key after its first dash: the first record of a session
        // "A-7" gets "R7-01". A key without a dash is used whole, since npos + 1 is 0. These parts
        // must differ between sessions, because key is the primary key.
        std::snprintf(key, sizeof key, "R%s-%02d", session.key.substr(session.key.find('-') + 1).c_str(), i + 1);
        std::string section, row;
        if (area.kind == kFlagOn) {
          // A hall area with n aisle columns has n + 1 sections, and the records go round them.
          // With two aisles, i = 4 gives 1 + 4 % 3 = 2, so section S2, and row R9.
          section = area.key + "-S" + std::to_string(1 + i % (static_cast<int>(area.aisleColumns.size()) + 1));
          row = section + "-R" + std::to_string(5 + i);
        }
        char phone[16];
        std::snprintf(phone, sizeof phone, "1380013%04d", 100 + i * 7);
        long amount = std::atol(category.price.c_str()) * seed.tickets;
        // The one prepared statement serves all the rows, so it is reset before the next seventeen
        // values are bound in table order.
        insert.Reset();
        insert.Bind(std::string(key)).Bind(session.key).Bind(area.key).Bind(std::string(seed.buyer)).Bind(std::string(phone))
            .Bind(TimeBefore(today, i + 1, i * 23)).Bind(std::string(seed.channel)).Bind(std::string(seed.office))
            .Bind(category.key).Bind(section).Bind(row).Bind(seed.tickets).Bind(std::to_string(amount))
            .Bind(area.name + " " + std::to_string(seed.tickets) + "张").Bind(std::string(kStateWaiting))
            .Bind(std::string(seed.check ? kRecordCheckOn : kRecordCheckOff)).Bind(seq++);
        // Gives up the whole fill. A partly filled table would look complete to the count in
        // Prepare and would not be filled again.
        if (!insert.Run()) return false;
        ++i;
      }
    }
    return true;
  });
  if (!ok && error) *error = "cannot fill the assignment tables";
  return ok;
}

RecordPage AssignData::Search(const RecordCriteria& criteria, int page) {
  sqlite3* db = m_db->Handle();
  RecordPage result;
  SqlStatement count(db, (std::string("SELECT COUNT(*)") + kRecordFilter).c_str());
  BindCriteria(count, criteria);
  if (count.Step()) result.total = static_cast<int>(count.Int(0));
  // Rounds up: with a page size of 10, a total of 21 gives (21 + 9) / 10 = 3 pages, and a total of
  // 0 gives none.
  result.pages = (result.total + kQueryPageSize - 1) / kQueryPageSize;
  // A missing page number arrives as 0 and becomes 1. The upper limit bounds the offset multiplied
  // out below. A page past the last returns no records but still the right totals.
  page = std::clamp(page, 1, 1000000);
  SqlStatement rows(db, (std::string("SELECT ") + kRecordColumns + kRecordFilter + " ORDER BY seq LIMIT ?13 OFFSET ?14").c_str());
  BindCriteria(rows, criteria);
  rows.Bind(kQueryPageSize).Bind((page - 1) * kQueryPageSize);
  while (rows.Step()) result.records.push_back(ReadRecord(rows));
  return result;
}

std::optional<AssignRecord> AssignData::Find(const std::string& key) {
  SqlStatement row(m_db->Handle(), (std::string("SELECT ") + kRecordColumns + " FROM assign_records WHERE key = ?").c_str());
  row.Bind(key);
  if (!row.Step()) return std::nullopt;
  return ReadRecord(row);
}

// Stops at the first problem and puts it in *why, which must not be null and stays untouched on
// success. AssignSeats relies on a true result to mean that the list is not empty and that every
// key parses.
bool AssignData::CheckSeats(const AssignRecord& record, const std::vector<std::string>& seatKeys, std::string* why) {
  const DemoArea* area = AreaOf(*m_db, record);
  if (!area || area->kind != kFlagOn) {
    *why = "该记录的区域没有座位图";
    return false;
  }
  if (seatKeys.empty()) {
    *why = "没有选择座位";
    return false;
  }
  // Read once before the loop, so a key costs a set lookup and not a query.
  std::set<std::pair<int, int>> sold = SaleData(*m_db).SoldSeats(record.session, area->key);
  std::set<std::string> seen;
  for (const std::string& key : seatKeys) {
    std::optional<SeatRef> seat = ParseSeatKey(key);
    if (!seat || seat->area != area->key || !HasSeat(*area, seat->row, seat->column)) {
      *why = "座位不属于该记录的区域：" + key;
      return false;
    }
    if (!seen.insert(key).second) {
      *why = "座位重复：" + key;
      return false;
    }
    if (sold.count({seat->row, seat->column})) {
      *why = "座位已被占用：" + key;
      return false;
    }
  }
  return true;
}

bool AssignData::CheckQuantities(const AssignRecord& record, const std::vector<std::string>& categories,
                                 const std::vector<std::string>& quantities, bool zeroAllowed, std::string* why) {
  const DemoArea* area = AreaOf(*m_db, record);
  if (!area || area->kind == kFlagOn) {
    *why = "该记录的区域不按数量分配";
    return false;
  }
  // The two lists are matched by index, so a difference in length would give a quantity to the
  // wrong category or to none.
  if (categories.size() != quantities.size()) {
    *why = "票价类别与数量不对应";
    return false;
  }
  MapData map(*m_db);
  std::set<std::string> seen;
  long total = 0;
  for (size_t i = 0; i < categories.size(); ++i) {
    const DemoCategory* category = CategoryOf(*area, categories[i]);
    // A repeated category is refused because each entry is compared with the stock on its own: two
    // entries of 3 would both pass with 4 left.
    if (!category || !seen.insert(categories[i]).second) {
      *why = "票价类别不属于该区域：" + categories[i];
      return false;
    }
    // -1 stands for a text that is not a number, so the test below refuses it together with a 0
    // that is not allowed.
    long count = IsDigits(quantities[i]) ? std::atol(quantities[i].c_str()) : -1;
    if (count < 0 || (count == 0 && !zeroAllowed)) {
      *why = "数量无效：" + quantities[i];
      return false;
    }
    if (count > map.Available(record.session, *area, category->key)) {
      *why = "余票不足：" + category->name;
      return false;
    }
    total += count;
  }
  // Reached with a total of 0 when the lists are empty or when zeroAllowed let through nothing but
  // zeros.
  if (total == 0) {
    *why = "没有填写数量";
    return false;
  }
  return true;
}

bool AssignData::AssignSeats(const AssignRecord& record, const std::vector<std::string>& seatKeys, const std::string& value,
                             std::string* message) {
  if (!KnownValue(value)) {
    *message = "请选择分配类型";
    return false;
  }
  if (!CheckSeats(record, seatKeys, message)) return false;
  const DemoArea* area = AreaOf(*m_db, record);
  sqlite3* db = m_db->Handle();
  bool done = InTransaction(db, [&] {
    SqlStatement seat(db, "INSERT INTO sale_seats VALUES(?, ?, ?, ?, ?)");
    SqlStatement item(db, "INSERT INTO assign_items(record, seat, category, quantity, value) VALUES(?, ?, '', 1, ?)");
    for (const std::string& key : seatKeys) {
      std::optional<SeatRef> ref = ParseSeatKey(key);
      seat.Reset();
      item.Reset();
      // ref can be read without a test because CheckSeats has parsed the same keys. A failing
      // insert returns false, which also takes back the seats inserted before it.
      if (!seat.Bind(record.session).Bind(area->key).Bind(ref->row).Bind(ref->column).Bind(std::string(kAssignedSeatState)).Run() ||
          !item.Bind(record.key).Bind(key).Bind(value).Run())
        return false;
    }
    std::optional<SeatRef> first = ParseSeatKey(seatKeys.front());
    std::string text = area->name + " " + RowTextOf(first->row) + std::to_string(SeatNumberOf(*area, first->row, first->column)) + "号";
    // The record shows the first seat and, for more than one, the number of seats in all: three
    // seats give the first one followed by " 等3座".
    if (seatKeys.size() > 1) text += " 等" + std::to_string(seatKeys.size()) + "座";
    // A further assignment to the same record replaces this text, while its items add up in
    // assign_items.
    return SqlStatement(db, "UPDATE assign_records SET state = ?, seat = ? WHERE key = ?")
        .Bind(std::string(kStateAssigned)).Bind(text).Bind(record.key).Run();
  });
  *message = done ? "分配成功，共 " + std::to_string(seatKeys.size()) + " 个座位" : std::string("保存失败，没有分配座位");
  return done;
}

bool AssignData::AssignQuantities(const AssignRecord& record, const std::vector<std::string>& categories,
                                  const std::vector<std::string>& quantities, const std::string& value, std::string* message) {
  if (!KnownValue(value)) {
    *message = "请选择分配类型";
    return false;
  }
  // Zeros are allowed here, so a form may send an entry for each category; the loop below skips
  // them and stores no item.
  if (!CheckQuantities(record, categories, quantities, true, message)) return false;
  const DemoArea* area = AreaOf(*m_db, record);
  sqlite3* db = m_db->Handle();
  MapData map(*m_db);
  long total = 0;
  bool done = InTransaction(db, [&] {
    SqlStatement item(db, "INSERT INTO assign_items(record, seat, category, quantity, value) VALUES(?, '', ?, ?, ?)");
    for (size_t i = 0; i < categories.size(); ++i) {
      int count = std::atoi(quantities[i].c_str());
      if (count == 0) continue;
      item.Reset();
      // The stock is reduced inside the transaction, so a later category that fails also gives
      // back what was taken for earlier ones.
      if (!map.TakeQuantity(record.session, *area, categories[i], count) ||
          !item.Bind(record.key).Bind(categories[i]).Bind(count).Bind(value).Run())
        return false;
      total += count;
    }
    return SqlStatement(db, "UPDATE assign_records SET state = ?, seat = ? WHERE key = ?")
        .Bind(std::string(kStateAssigned)).Bind(area->name + " " + std::to_string(total) + "张").Bind(record.key).Run();
  });
  *message = done ? "分配成功，共 " + std::to_string(total) + " 张票" : std::string("保存失败，没有分配票");
  return done;
}

int AssignData::AssignedCount(const std::string& recordKey) {
  // Seat items are stored with quantity 1, so one sum counts seats and tickets alike. SUM over no
  // rows is NULL, which COALESCE turns into 0.
  SqlStatement row(m_db->Handle(), "SELECT COALESCE(SUM(quantity), 0) FROM assign_items WHERE record = ?");
  row.Bind(recordKey);
  return row.Step() ? static_cast<int>(row.Int(0)) : 0;
}

}  // namespace standin
