/*
 * Keeps the demo venue's halls, shows, sessions, pictures and sold seats in SQLite and answers the
 * queries on them. Prepare has to run first: it makes the tables and, when there are no sessions
 * yet, has Fill write the seed data in one transaction. The other queries read those tables
 * directly. Session queries share one SELECT whose column order ReadSession depends on, and a
 * search adds a filter whose numbered values BindCriteria supplies.
 */
#include "SaleData.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "ReplyTexts.h"
#include "SqlStatement.h"
#include "VenuePictures.h"

namespace standin {
namespace {

// sale_seats needs no row for a free seat: Fill writes the sold ones, and SoldSeats reports
// nothing for a seat without a row. The seq columns hold the order in which lists are shown.
const char kSaleSchema[] =
    "CREATE TABLE IF NOT EXISTS sale_genres(code TEXT PRIMARY KEY, name TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS sale_shows(code TEXT PRIMARY KEY, name TEXT, genre TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS sale_states(code TEXT PRIMARY KEY, name TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS sale_halls(key TEXT PRIMARY KEY, name TEXT, picture TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS sale_pictures(name TEXT PRIMARY KEY, data BLOB);"
    "CREATE TABLE IF NOT EXISTS sale_areas(hall TEXT, key TEXT, name TEXT, kind TEXT, rows INTEGER, cols INTEGER,"
    " extra TEXT, x INTEGER, y INTEGER, w INTEGER, h INTEGER, seq INTEGER, PRIMARY KEY(hall, key));"
    "CREATE TABLE IF NOT EXISTS sale_sessions(key TEXT PRIMARY KEY, show TEXT, hall TEXT, day TEXT, time TEXT,"
    " state TEXT, flags TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS sale_seats(session TEXT, area TEXT, row INTEGER, col INTEGER, state TEXT,"
    " PRIMARY KEY(session, area, row, col));";

// The session's ten fields as the client shows them, from one row of kSessionSelect.
const char kSessionSelect[] =
    "SELECT s.key, sh.name, h.name, s.day, s.time, g.name, st.name, s.state,"
    " (SELECT COUNT(*) FROM sale_areas a WHERE a.hall = s.hall), s.hall"
    " FROM sale_sessions s JOIN sale_shows sh ON sh.code = s.show JOIN sale_genres g ON g.code = sh.genre"
    " JOIN sale_halls h ON h.key = s.hall JOIN sale_states st ON st.code = s.state";

// The filters of a search, numbered so that each value is bound once.
const char kSessionFilter[] =
    " WHERE (?1 = '' OR s.day >= ?1) AND (?2 = '' OR s.day <= ?2) AND (?3 = '' OR sh.genre = ?3)"
    " AND (?4 = '' OR s.show = ?4) AND (?5 = '' OR s.hall = ?5) AND (?6 = '' OR s.state = ?6)"
    " AND (?7 = '' OR instr(lower(s.key), lower(?7)) > 0 OR instr(sh.name, ?7) > 0 OR instr(h.name, ?7) > 0"
    " OR instr(g.name, ?7) > 0)";

// Indexed by tm_wday, which counts from Sunday as 0.
const char* const kWeekDays[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

// Tests the form alone, not whether the month or day exists. The length is checked first so that
// the fixed positions below can be read.
bool IsIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The date days after an ISO date, and its week day.
std::string AddDays(const std::string& day, int days, std::string* weekDay) {
  // Expects a day in the form that IsIsoDate accepts, since the parts are cut out by position.
  // struct tm counts years from 1900 and months from 0.
  struct tm fields {};
  fields.tm_year = std::atoi(day.substr(0, 4).c_str()) - 1900;
  fields.tm_mon = std::atoi(day.substr(5, 2).c_str()) - 1;
  // The sum may leave the month; mktime puts it right. 31 January plus 1 is set as day 32 and
  // comes out as 1 February.
  fields.tm_mday = std::atoi(day.substr(8, 2).c_str()) + days;
  // Noon keeps the result on the intended day when a clock change moves the time by an hour; the
  // -1 below lets the library find out whether summer time applies.
  fields.tm_hour = 12;
  fields.tm_isdst = -1;
  // Also fills in tm_wday, which the week day below is read from, so it must run before both uses
  // of the fields.
  std::mktime(&fields);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &fields);
  if (weekDay) *weekDay = kWeekDays[fields.tm_wday % 7];
  return text;
}

std::string WeekDayOf(const std::string& day) {
  std::string weekDay;
  AddDays(day, 0, &weekDay);
  return weekDay;
}

// Reads by position. The day column serves twice, plain in field 3 and with its week day in field
// 4, so from field 5 on a field's number is one higher than its column's: the time is column 4 and
// field 5. A change to the SELECT's columns must be followed here.
DemoSession ReadSession(SqlStatement& row) {
  DemoSession session;
  session.field[0] = row.Text(0);
  session.field[1] = row.Text(1);
  session.field[2] = row.Text(2);
  session.field[3] = row.Text(3);
  session.field[4] = row.Text(3) + " " + WeekDayOf(row.Text(3));
  session.field[5] = row.Text(4);
  session.field[6] = row.Text(5);
  session.field[7] = row.Text(6);
  session.field[8] = row.Text(7);
  session.field[9] = std::to_string(row.Int(8));
  session.hallKey = row.Text(9);
  return session;
}

void BindCriteria(SqlStatement& statement, const SessionCriteria& c) {
  // Binds values 1 to 7 in the order the filter numbers them; an empty one switches its condition
  // off. A date in another form is bound as empty, because the filter compares days as text, which
  // gives the right order only for ISO dates.
  statement.Bind(IsIsoDate(c.from) ? c.from : std::string()).Bind(IsIsoDate(c.to) ? c.to : std::string());
  statement.Bind(c.genre).Bind(c.show).Bind(c.hall).Bind(c.state).Bind(c.keyword);
}

// The query must return three columns, so lists without a parent select an empty text as the
// third. A null value stands for a query without a parameter.
std::vector<DemoCode> Codes(sqlite3* db, const char* sql, const std::string* value) {
  std::vector<DemoCode> list;
  SqlStatement row(db, sql);
  if (value) row.Bind(*value);
  while (row.Step()) list.push_back({row.Text(0), row.Text(1), row.Text(2)});
  return list;
}

}  // namespace

std::string SaleData::Today() {
  time_t now = std::time(nullptr);
  struct tm fields {};
  // The day is that of the server's local time zone. localtime_r writes into the caller's struct,
  // not into a buffer shared between threads.
  localtime_r(&now, &fields);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &fields);
  return text;
}

bool SaleData::Prepare(const std::string& today, std::string* error) {
  sqlite3* db = Handle();
  if (!db || sqlite3_exec(db, kSaleSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = "cannot make the sale tables";
    return false;
  }
  SqlStatement count(db, "SELECT COUNT(*) FROM sale_sessions");
  // One session is enough to count as filled, since Fill commits everything or nothing. Existing
  // data, with seats sold since, is therefore left alone at a restart.
  if (count.Step() && count.Int(0) > 0) return true;
  return Fill(IsIsoDate(today) ? today : Today(), error);
}

bool SaleData::Fill(const std::string& today, std::string* error) {
  sqlite3* db = Handle();
  // One transaction for the whole fill: rows left over from a broken one would make the next
  // attempt fail on their primary keys.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  // Once a step fails, the && in each later one keeps its statement from being made, so the loops
  // run out without writing and the rollback follows.
  bool ok = true;
  // One counter runs through all the tables. The numbers have gaps within a table, but only their
  // order is used.
  int seq = 0;
  for (const DemoCode& g : DemoGenres())
    ok = ok && SqlStatement(db, "INSERT INTO sale_genres VALUES(?, ?, ?)").Bind(g.code).Bind(g.name).Bind(seq++).Run();
  for (const DemoCode& s : DemoShows())
    ok = ok && SqlStatement(db, "INSERT INTO sale_shows VALUES(?, ?, ?, ?)").Bind(s.code).Bind(s.name).Bind(s.parent).Bind(seq++).Run();
  for (const DemoCode& s : DemoStates())
    ok = ok && SqlStatement(db, "INSERT INTO sale_states VALUES(?, ?, ?)").Bind(s.code).Bind(s.name).Bind(seq++).Run();
  for (const DemoHall& hall : DemoHalls()) {
    ok = ok && SqlStatement(db, "INSERT INTO sale_halls VALUES(?, ?, ?, ?)").Bind(hall.key).Bind(hall.name).Bind(hall.picture).Bind(seq++).Run();
    // An empty picture counts as a failure of the fill. The row is written with OR REPLACE because
    // two halls may name the same picture, which a plain insert would refuse.
    std::string picture = DrawVenuePicture(hall);
    ok = ok && !picture.empty() &&
         SqlStatement(db, "INSERT OR REPLACE INTO sale_pictures VALUES(?, ?)").Bind(hall.picture).BindBlob(picture).Run();
    for (const DemoArea& a : hall.areas) {
      ok = ok && SqlStatement(db, "INSERT INTO sale_areas VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .Bind(hall.key).Bind(a.key).Bind(a.name).Bind(a.kind).Bind(a.rows).Bind(a.columns).Bind(a.extra)
                     .Bind(a.itemX).Bind(a.itemY).Bind(a.itemWidth).Bind(a.itemHeight).Bind(seq++).Run();
    }
  }
  SqlStatement seat(db, "INSERT INTO sale_seats VALUES(?, ?, ?, ?, ?)");
  for (const DemoSessionSeed& s : DemoSessionSeeds()) {
    // Days are stored as real dates counted from today: an offset of 3 is three days after the day
    // of the fill, and it does not move on later.
    ok = ok && SqlStatement(db, "INSERT INTO sale_sessions VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
                   .Bind(s.key).Bind(s.showCode).Bind(s.hallKey).Bind(AddDays(today, s.dayOffset, nullptr)).Bind(s.time)
                   .Bind(s.stateCode).Bind(s.saleFlags).Bind(seq++).Run();
    // A seed whose hall is not found keeps its session row but gets no seats.
    const DemoHall* hall = FindDemoHall(s.hallKey);
    if (!hall) continue;
    for (const DemoArea& area : hall->areas)
      for (int r = 1; r <= area.rows; ++r)
        for (int c = 1; c <= area.columns; ++c) {
          // Rows and columns count from 1. Places without a seat and unsold seats are passed over,
          // so the table holds sold seats alone.
          if (!HasSeat(area, r, c) || !IsSoldIn(s.key, area, r, c)) continue;
          seat.Reset();
          ok = ok && seat.Bind(s.key).Bind(area.key).Bind(r).Bind(c).Bind(kFlagOn).Run();
        }
  }
  if (!ok) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (error) *error = "cannot fill the sale tables";
    return false;
  }
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

SessionPage SaleData::Search(const SessionCriteria& criteria, int page, int pageSize) {
  sqlite3* db = Handle();
  SessionPage result;
  // At least 1, as the page count divides by it.
  pageSize = std::max(1, pageSize);
  // Counts over the same SELECT and filter as the list below, so the total cannot differ from what
  // the pages show.
  SqlStatement count(db, (std::string("SELECT COUNT(*) FROM (") + kSessionSelect + kSessionFilter + ")").c_str());
  BindCriteria(count, criteria);
  if (count.Step()) result.total = count.Int(0);
  // Rounds up: 21 sessions at 10 a page give (21 + 9) / 10 = 3 pages, and no sessions give 0.
  result.pages = (result.total + pageSize - 1) / pageSize;
  // Page 0 or less becomes 1. A page after the last is not pulled back; it gives an empty list
  // with total and pages still set.
  page = std::clamp(page, 1, 1000000);
  SqlStatement rows(db, (std::string(kSessionSelect) + kSessionFilter + " ORDER BY s.day, s.time, s.seq LIMIT ?8 OFFSET ?9").c_str());
  BindCriteria(rows, criteria);
  // These become values 8 and 9, so they must follow the seven of BindCriteria. Page 3 at 10 a
  // page skips 20 rows. The sort ends with seq, so sessions at the same day and time keep their
  // places from page to page.
  rows.Bind(pageSize).Bind((page - 1) * pageSize);
  while (rows.Step()) result.sessions.push_back(ReadSession(rows));
  return result;
}

std::vector<DemoSession> SaleData::SessionsInState(const std::string& state) {
  std::vector<DemoSession> list;
  SqlStatement rows(Handle(), (std::string(kSessionSelect) + " WHERE s.state = ? ORDER BY s.seq").c_str());
  rows.Bind(state);
  while (rows.Step()) list.push_back(ReadSession(rows));
  return list;
}

std::optional<DemoSession> SaleData::FindSession(const std::string& key) {
  SqlStatement row(Handle(), (std::string(kSessionSelect) + " WHERE s.key = ?").c_str());
  row.Bind(key);
  // The SELECT uses inner joins, so a session whose show, genre, hall or state has no row is not
  // found either.
  if (!row.Step()) return std::nullopt;
  return ReadSession(row);
}

std::string SaleData::SaleFlagsOf(const std::string& sessionKey) {
  SqlStatement row(Handle(), "SELECT flags FROM sale_sessions WHERE key = ?");
  row.Bind(sessionKey);
  // An unknown session and one with empty flags give the same empty text.
  return row.Step() ? row.Text(0) : std::string();
}

std::vector<DemoCode> SaleData::Genres() {
  return Codes(Handle(), "SELECT code, name, '' FROM sale_genres ORDER BY seq", nullptr);
}

std::vector<DemoCode> SaleData::States() {
  return Codes(Handle(), "SELECT code, name, '' FROM sale_states ORDER BY seq", nullptr);
}

std::vector<DemoCode> SaleData::Shows(const std::string& genre) {
  // An empty genre lists all shows. The parameter is numbered, so one bound value serves both
  // conditions.
  return Codes(Handle(), "SELECT code, name, genre FROM sale_shows WHERE ?1 = '' OR genre = ?1 ORDER BY seq", &genre);
}

std::vector<DemoCode> SaleData::HallsOf(const std::string& show) {
  // EXISTS lists a hall once however many sessions of the show it has; a join would repeat it for
  // each. An empty show lists all halls.
  return Codes(Handle(),
               "SELECT key, name, '' FROM sale_halls h WHERE ?1 = ''"
               " OR EXISTS (SELECT 1 FROM sale_sessions s WHERE s.hall = h.key AND s.show = ?1) ORDER BY seq",
               &show);
}

std::string SaleData::PictureNameOf(const std::string& hallKey) {
  SqlStatement row(Handle(), "SELECT picture FROM sale_halls WHERE key = ?");
  row.Bind(hallKey);
  return row.Step() ? row.Text(0) : std::string();
}

std::optional<std::string> SaleData::Picture(const std::string& name) {
  SqlStatement row(Handle(), "SELECT data FROM sale_pictures WHERE name = ?");
  row.Bind(name);
  // No value means an unknown name, which a caller can tell apart from a picture without data.
  if (!row.Step()) return std::nullopt;
  return row.Blob(0);
}

std::vector<SaleArea> SaleData::Areas(const std::string& hallKey) {
  std::vector<SaleArea> list;
  // The columns are read by position below. Areas come in the order of the seed data, and an
  // unknown hall gives an empty list.
  SqlStatement row(Handle(),
                "SELECT key, name, kind, extra, rows, cols, x, y, w, h FROM sale_areas WHERE hall = ? ORDER BY seq");
  row.Bind(hallKey);
  while (row.Step()) {
    SaleArea a;
    a.key = row.Text(0);
    a.name = row.Text(1);
    a.kind = row.Text(2);
    a.extra = row.Text(3);
    a.rows = row.Int(4);
    a.columns = row.Int(5);
    a.x = row.Int(6);
    a.y = row.Int(7);
    a.width = row.Int(8);
    a.height = row.Int(9);
    list.push_back(a);
  }
  return list;
}

std::set<std::pair<int, int>> SaleData::SoldSeats(const std::string& sessionKey, const std::string& areaKey) {
  std::set<std::pair<int, int>> sold;
  // A state other than kFlagOff counts as taken, so a new state blocks the seat without a change
  // here. The pairs are row and column, counted from 1 as Fill stores them.
  SqlStatement row(Handle(), "SELECT row, col FROM sale_seats WHERE session = ? AND area = ? AND state <> ?");
  row.Bind(sessionKey).Bind(areaKey).Bind(std::string(kFlagOff));
  while (row.Step()) sold.insert({row.Int(0), row.Int(1)});
  return sold;
}

}  // namespace standin
