/*
 * Serves the seat layout pages: loads a layout as XML and adds, changes, removes, moves and copies
 * its seats in SQLite. A request passes the login and right checks in AddLayoutService,
 * LayoutStore makes and seeds its tables if needed, and a handler answers. A handler that changes
 * seats opens a Transaction, finds the layout, checks the input against the demo halls and the
 * stored seats, writes, touches the layout and commits; an early return rolls back. Apart from the
 * pick lists, handlers have two modes: the hall's own layout, stored with an empty session, and a
 * session's copy, which LoadLayout makes on its first load.
 */
#include "LayoutService.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "DemoHalls.h"
#include "SaleData.h"
#include "FormBody.h"
#include "LayoutProtocol.h"
#include "ShellProtocol.h"
#include "SqlStatement.h"
#include "VenueService.h"

namespace standin {
namespace {

// ---------------------------------------------------------------------------------------------
// The demo halls' sections, rows and seat kinds, from which the layouts are seeded and against
// which every change is checked.

// Sections are the runs of columns between aisles, numbered from 1; one retired section's code
// stays on one demo seat.
constexpr int kRetiredSection = 7;
// With the next constants this places the retired code: if area A01 has a seat at row 5, column
// 10, it is seeded with the section "A01-S7". CheckCodes accepts listed sections only, while
// MoveSeats carries the stored code along unchecked.
constexpr int kRetiredRow = 5;
constexpr int kRetiredColumn = 10;
// The limit of number B for a seat without a section. It is also the largest number that the three
// digits of ParseNumber can hold.
constexpr int kNoSectionLimit = 999;
constexpr char kRetiredSectionArea[] = "A01";
// The grey of a cell whose state is 1, and also of one whose kind the area does not list.
constexpr char kTakenColour[] = "#B0B0B0";
constexpr char kLayoutInfo[] = "灰色座位暂停销售";

int SectionCount(const DemoArea& area) { return static_cast<int>(area.aisleColumns.size()) + 1; }

// Counts the aisles to the left of the column. With aisles at 5 and 12, column 4 gives 1, column 6
// gives 2 and column 13 gives 3; an aisle column itself counts to the section on its left.
int SectionOf(const DemoArea& area, int column) {
  int section = 1;
  for (int aisle : area.aisleColumns)
    if (column > aisle) ++section;
  return section;
}

// First and last column of a section.
std::pair<int, int> SectionColumns(const DemoArea& area, int section) {
  // Starting from the full width leaves column 1 to the first section and the area's last column
  // to the last one. With 16 columns and aisles at 5 and 12, section 2 runs from 6 to 11. The
  // aisles must be listed in ascending order, and a section number that does not exist gets the
  // full width.
  int first = 1, last = area.columns;
  for (size_t i = 0; i < area.aisleColumns.size(); ++i) {
    if (static_cast<int>(i) + 1 == section) last = area.aisleColumns[i] - 1;
    if (static_cast<int>(i) + 2 == section) first = area.aisleColumns[i] + 1;
  }
  return {first, last};
}

// Number B of a seat counts within its section; its limit is the section's width.
int SectionLimit(const DemoArea& area, int section) {
  auto [first, last] = SectionColumns(area, section);
  // Two aisles side by side leave a section of width 0. The floor of 1 keeps 1..limit a range that
  // number B can lie in.
  return std::max(1, last - first + 1);
}

std::string SectionName(const DemoArea& area, int section) {
  static const char* const kNames[] = {"左区", "左中区", "右中区", "右区"};
  if (SectionCount(area) == 2) return section == 1 ? "左区" : "右区";
  if (SectionCount(area) == 1) return "全场";
  return section >= 1 && section <= 4 ? kNames[section - 1] : "区" + std::to_string(section);
}

// This format is taken apart again elsewhere: AreaOfSectionCode looks for "-S", ListedRow and
// SeatLists for "-R", so they must change together. Section 2 and row 10 of A01 give "A01-S2-R10".
std::string SectionCode(const DemoArea& area, int section) { return area.key + "-S" + std::to_string(section); }
std::string RowCode(const std::string& section, int row) { return section + "-R" + std::to_string(row); }
std::string RowName(int row) { return std::to_string(row) + "排"; }

// The last band that starts at or before the row wins: with first rows 1, 4 and 9, row 5 gives
// index 1. The first rows must ascend. When there are more bands than categories, the surplus
// bands take the last category.
int CategoryIndex(const DemoArea& area, int row) {
  int index = 0;
  for (size_t i = 0; i < area.categoryFirstRows.size(); ++i)
    if (row >= area.categoryFirstRows[i]) index = static_cast<int>(i);
  return std::min<int>(index, static_cast<int>(area.categories.size()) - 1);
}

// An area sold by quantity is passed over like an unknown key, so the result is null for both.
// hallOut is written only on success; callers that read it set it to null beforehand.
const DemoArea* SeatArea(const std::string& key, const DemoHall** hallOut = nullptr) {
  for (const DemoHall& hall : DemoHalls()) {
    const DemoArea* area = FindDemoArea(hall, key);
    if (area && area->kind == kFlagOn) {
      if (hallOut) *hallOut = &hall;
      return area;
    }
  }
  return nullptr;
}

// A seat's kind is the category's key, not its legend code. Null is an ordinary result: CellOf
// draws such a seat grey and CheckCodes refuses the kind.
const DemoCategory* FindKind(const DemoArea& area, const std::string& code) {
  for (const DemoCategory& c : area.categories)
    if (c.key == code) return &c;
  return nullptr;
}

// "A01-S2" -> 2 when it is a listed section of the area; 0 otherwise.
int ListedSection(const DemoArea& area, const std::string& code) {
  // Comparing with freshly built codes, instead of parsing, lets one spelling through: "A01-S02"
  // is not a listed section.
  for (int s = 1; s <= SectionCount(area); ++s)
    if (SectionCode(area, s) == code) return s;
  return 0;
}

// The row of a listed row code of the section ("A01-S2-R10" -> 10); 0 otherwise.
int ListedRow(const DemoArea& area, const std::string& section, const std::string& code) {
  std::string lead = section + "-R";
  if (code.compare(0, lead.size(), lead) != 0) return 0;
  std::string digits = code.substr(lead.size());
  // Three digits at most keep std::stoi from overflowing. Refusing a leading zero gives each row a
  // single code, so "R010" fails, and "R0" cannot be confused with the result 0.
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
    return 0;
  int row = std::stoi(digits);
  return row <= area.rows ? row : 0;
}

// The area a section or row code belongs to ("A01-S2..." -> A01).
const DemoArea* AreaOfSectionCode(const std::string& code) {
  // Cutting at the first "-S" serves section and row codes alike, but an area key must not contain
  // "-S" itself. The rest of the code is not looked at, so SeatLists goes on to ListedSection and
  // ListedRow.
  size_t s = code.find("-S");
  return s == std::string::npos || s == 0 ? nullptr : SeatArea(code.substr(0, s));
}

// A number of one to three digits within lo..hi.
bool ParseNumber(const std::string& text, int lo, int hi, int* value) {
  // These checks must come before std::stoi, which throws on empty or overlong input. Leading
  // zeros pass, so "007" is 7; on refusal the target keeps its value.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int number = std::stoi(text);
  if (number < lo || number > hi) return false;
  *value = number;
  return true;
}

// "r:c" with r and c of one to four digits.
bool ParsePosition(const std::string& text, int* row, int* column) {
  // Zero passes here, as in "0:5", so callers must still check the result against the layout's
  // size. A minus sign is refused, so a request cannot name the negative rows that MoveSeats parks
  // seats in.
  size_t colon = text.find(kPositionJoin);
  if (colon == std::string::npos) return false;
  std::string r = text.substr(0, colon), c = text.substr(colon + 1);
  for (const std::string* part : {&r, &c}) {
    if (part->empty() || part->size() > 4 || part->find_first_not_of("0123456789") != std::string::npos) return false;
  }
  *row = std::stoi(r);
  *column = std::stoi(c);
  return true;
}

// The pieces of a list value, each followed by its separator: "a,b," -> {a, b}. A last piece
// without its separator counts too.
std::vector<std::string> Pieces(const std::string& value, const char* separator) {
  // An empty value gives no pieces, but an empty piece inside is kept: "a,,b" gives a, an empty
  // string and b. CopySeats needs this, since a piece belongs to a seat by its index.
  std::vector<std::string> pieces;
  size_t start = 0;
  const size_t n = std::char_traits<char>::length(separator);
  while (start < value.size()) {
    size_t end = value.find(separator, start);
    if (end == std::string::npos) end = value.size();
    pieces.push_back(value.substr(start, end - start));
    start = end + n;
  }
  return pieces;
}

// The leading space lets calls be strung together after a tag name. Only the value is escaped, so
// the name must already be valid XML.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

std::string Element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

// Every reply is UTF-8 XML; the server's common handling converts it for the wire.
Reply XmlText(const std::string& body) {
  Reply reply;
  reply.body = body;
  reply.contentType = "text/xml; charset=UTF-8";
  return reply;
}

// In the handlers that change seats, success and refusal both take this form and differ in the
// text alone.
Reply Message(const std::string& text) {
  return XmlText(std::string(kReplyPrologue) + kMessageOpenTag + XmlEscape(text) + kMessageCloseTag);
}

// ---------------------------------------------------------------------------------------------
// The layouts and their seats in SQLite.

struct Layout {
  // session and source are empty for a hall's own layout; a session's copy has the id of the
  // hall's layout as its source. changed is filled on reading only, since the database sets the
  // stored time itself.
  std::string id, area, session, hall, title, info, source, changed;
  int rows = 0, columns = 0;
};

// As seeded, numberA counts along the whole row and numberB within the section, with limitB as the
// section's width. section and seatRow may be empty. A state of 1 draws the seat grey, 0 in the
// colour of its kind.
struct Seat {
  std::string id;
  int row = 0, column = 0, numberA = 0, numberB = 0, limitB = 0;
  std::string section, seatRow, kind;
  int state = 0;
};

// A hall's layout has an empty string as its session. NOT NULL matters there: SQLite's UNIQUE
// treats NULLs as distinct and would allow several hall layouts for one area. UNIQUE(layout, row,
// col) keeps one seat to a cell and is checked at each updated row, which decides how MoveSeats
// writes.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS layouts(id TEXT PRIMARY KEY, area TEXT NOT NULL, session TEXT NOT NULL,"
    " hall TEXT, title TEXT, rows INTEGER, cols INTEGER, info TEXT, source TEXT, changed TEXT,"
    " UNIQUE(area, session));"
    "CREATE TABLE IF NOT EXISTS layout_seats(layout TEXT NOT NULL, id TEXT NOT NULL, row INTEGER, col INTEGER,"
    " number_a INTEGER, number_b INTEGER, limit_b INTEGER, section TEXT, seatrow TEXT, kind TEXT, state INTEGER,"
    " PRIMARY KEY(layout, id), UNIQUE(layout, row, col));"
    "CREATE TABLE IF NOT EXISTS layout_counters(layout TEXT PRIMARY KEY, next INTEGER);";

// ReadLayout and ReadSeat fetch by position, so the order of these two lists and the indexes there
// must change together.
const char kLayoutColumns[] = "id, area, session, hall, title, info, source, changed, rows, cols";
const char kSeatColumns[] = "id, row, col, number_a, number_b, limit_b, section, seatrow, kind, state";

Layout ReadLayout(SqlStatement& row) {
  Layout layout;
  layout.id = row.Text(0);
  layout.area = row.Text(1);
  layout.session = row.Text(2);
  layout.hall = row.Text(3);
  layout.title = row.Text(4);
  layout.info = row.Text(5);
  layout.source = row.Text(6);
  layout.changed = row.Text(7);
  layout.rows = static_cast<int>(row.Int(8));
  layout.columns = static_cast<int>(row.Int(9));
  return layout;
}

Seat ReadSeat(SqlStatement& row) {
  Seat seat;
  seat.id = row.Text(0);
  seat.row = static_cast<int>(row.Int(1));
  seat.column = static_cast<int>(row.Int(2));
  seat.numberA = static_cast<int>(row.Int(3));
  seat.numberB = static_cast<int>(row.Int(4));
  seat.limitB = static_cast<int>(row.Int(5));
  seat.section = row.Text(6);
  seat.seatRow = row.Text(7);
  seat.kind = row.Text(8);
  seat.state = static_cast<int>(row.Int(9));
  return seat;
}

// Works on a connection that it does not own. Only the seeding in Ready opens a transaction; the
// other writes rely on the caller's Transaction to make several of them succeed or fail together.
class LayoutStore {
 public:
  explicit LayoutStore(sqlite3* db) : m_db(db) {}
  sqlite3* Db() const { return m_db; }

  bool Exec(const char* sql) { return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // The tables, filled from the demo halls when they hold no layout yet.
  bool Ready() {
    if (!Exec(kSchema)) return false;
    SqlStatement count(m_db, "SELECT COUNT(*) FROM layouts");
    if (!count.Step()) return false;
    // One stored layout is enough to show that the seeding is complete, because the transaction
    // below commits all areas or none.
    if (count.Int(0) > 0) return true;
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool done = true;
    // After a failure done stays false and the && skips the remaining areas. The rollback then
    // leaves no layout behind, so the next request seeds again.
    for (const DemoHall& hall : DemoHalls()) {
      for (const DemoArea& area : hall.areas) {
        if (area.kind == kFlagOn) done = done && SeedArea(hall, area);
      }
    }
    // done is asked once more because a successful ROLLBACK also makes Exec return true.
    return Exec(done ? "COMMIT" : "ROLLBACK") && done;
  }

  std::optional<Layout> Find(const std::string& area, const std::string& session) {
    SqlStatement row(m_db, (std::string("SELECT ") + kLayoutColumns + " FROM layouts WHERE area = ? AND session = ?").c_str());
    row.Bind(area).Bind(session);
    if (!row.Step()) return std::nullopt;
    return ReadLayout(row);
  }

  std::optional<Layout> FindById(const std::string& id) {
    SqlStatement row(m_db, (std::string("SELECT ") + kLayoutColumns + " FROM layouts WHERE id = ?").c_str());
    row.Bind(id);
    if (!row.Step()) return std::nullopt;
    return ReadLayout(row);
  }

  std::vector<Seat> Seats(const std::string& layout) {
    std::vector<Seat> seats;
    SqlStatement row(m_db, (std::string("SELECT ") + kSeatColumns + " FROM layout_seats WHERE layout = ? ORDER BY row, col").c_str());
    row.Bind(layout);
    while (row.Step()) seats.push_back(ReadSeat(row));
    return seats;
  }

  // Nine values are bound for ten columns: changed comes from datetime('now'), which is UTC, so
  // the bindings go from source straight to rows.
  bool AddLayout(const Layout& l) {
    return SqlStatement(m_db,
                        "INSERT INTO layouts(id, area, session, hall, title, info, source, changed, rows, cols)"
                        " VALUES(?, ?, ?, ?, ?, ?, ?, datetime('now'), ?, ?)")
        .Bind(l.id).Bind(l.area).Bind(l.session).Bind(l.hall).Bind(l.title).Bind(l.info).Bind(l.source)
        .Bind(l.rows).Bind(l.columns).Run();
  }

  bool AddSeat(const std::string& layout, const Seat& s) {
    return SqlStatement(m_db,
                        "INSERT INTO layout_seats(layout, id, row, col, number_a, number_b, limit_b, section, seatrow,"
                        " kind, state) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(layout).Bind(s.id).Bind(s.row).Bind(s.column).Bind(s.numberA).Bind(s.numberB).Bind(s.limitB)
        .Bind(s.section).Bind(s.seatRow).Bind(s.kind).Bind(s.state).Run();
  }

  // Rewrites every column except the key. An UPDATE that matches no row is still a success for
  // SQLite, so the change count tells whether the seat exists; it must be read before another
  // write on this connection.
  bool UpdateSeat(const std::string& layout, const Seat& s) {
    return SqlStatement(m_db,
                        "UPDATE layout_seats SET row = ?, col = ?, number_a = ?, number_b = ?, limit_b = ?, section = ?,"
                        " seatrow = ?, kind = ?, state = ? WHERE layout = ? AND id = ?")
               .Bind(s.row).Bind(s.column).Bind(s.numberA).Bind(s.numberB).Bind(s.limitB).Bind(s.section)
               .Bind(s.seatRow).Bind(s.kind).Bind(s.state).Bind(layout).Bind(s.id).Run() &&
           sqlite3_changes(m_db) == 1;
  }

  // The same count turns an id that the layout does not have into false, which SendSeats reports
  // as an unknown seat.
  bool RemoveSeat(const std::string& layout, const std::string& id) {
    return SqlStatement(m_db, "DELETE FROM layout_seats WHERE layout = ? AND id = ?").Bind(layout).Bind(id).Run() &&
           sqlite3_changes(m_db) == 1;
  }

  bool Touch(const std::string& layout) {
    return SqlStatement(m_db, "UPDATE layouts SET changed = datetime('now') WHERE id = ?").Bind(layout).Run();
  }

  // A seat id that the layout has never used: <area>-N<n>.
  std::string NewSeatId(const Layout& layout) {
    // A session's copy starts without a counter row, so the loop steps over ids that came with the
    // hall's seats. With the counter at 4 and N4 and N5 present, the result ends in N6 and 7 is
    // stored. The stored number keeps the id of a removed seat from coming back.
    long long next = 1;
    SqlStatement read(m_db, "SELECT next FROM layout_counters WHERE layout = ?");
    read.Bind(layout.id);
    if (read.Step()) next = read.Int(0);
    for (;; ++next) {
      std::string id = layout.area + "-N" + std::to_string(next);
      SqlStatement taken(m_db, "SELECT 1 FROM layout_seats WHERE layout = ? AND id = ?");
      taken.Bind(layout.id).Bind(id);
      if (taken.Step()) continue;
      // Both callers run this inside their transaction, so a rollback takes the counter back
      // together with the seats.
      SqlStatement(m_db, "INSERT OR REPLACE INTO layout_counters(layout, next) VALUES(?, ?)").Bind(layout.id).Bind(next + 1).Run();
      return id;
    }
  }

  // A session's own layout, copied from the hall's within the running transaction.
  bool CopyFor(const Layout& hall, const std::string& id, const std::string& session, const std::string& title) {
    // Area, hall, info and size carry over from the hall's layout; only the id, session, source
    // and title are new.
    Layout copy = hall;
    copy.id = id;
    copy.session = session;
    copy.source = hall.id;
    copy.title = title;
    if (!AddLayout(copy)) return false;
    // The first bound id is the new layout, the second the one read from. Seats keep their ids,
    // numbers and states, and since they are rows of their own, later changes to the hall's layout
    // do not reach them.
    return SqlStatement(m_db,
                        "INSERT INTO layout_seats(layout, id, row, col, number_a, number_b, limit_b, section, seatrow,"
                        " kind, state) SELECT ?, id, row, col, number_a, number_b, limit_b, section, seatrow, kind, state"
                        " FROM layout_seats WHERE layout = ?")
        .Bind(id).Bind(hall.id).Run();
  }

 private:
  // A cell without a seat uses up no number. In a row with seats in columns 1 to 4 and 6 to 9 and
  // an aisle at 5, the seat in column 6 gets number A 5 and number B 1.
  bool SeedArea(const DemoHall& hall, const DemoArea& area) {
    Layout layout;
    layout.id = "L-" + area.key;
    layout.area = area.key;
    layout.hall = hall.key;
    layout.title = hall.name + " " + area.name;
    layout.info = kLayoutInfo;
    layout.rows = area.rows;
    layout.columns = area.columns;
    if (!AddLayout(layout)) return false;
    for (int r = 1; r <= area.rows; ++r) {
      int number = 0;
      for (int c = 1; c <= area.columns; ++c) {
        if (!HasSeat(area, r, c)) continue;
        ++number;
        Seat seat;
        seat.id = area.key + "-" + std::to_string(r) + "-" + std::to_string(c);
        seat.row = r;
        seat.column = c;
        seat.numberA = number;
        int section = SectionOf(area, c);
        int sectionNumber = 0;
        for (int k = SectionColumns(area, section).first; k <= c; ++k) sectionNumber += HasSeat(area, r, k) ? 1 : 0;
        seat.numberB = sectionNumber;
        seat.limitB = SectionLimit(area, section);
        seat.section = SectionCode(area, section);
        // Only the code is replaced; number B and its limit stay those of the section the seat
        // lies in. This must come before the row code is built, which then reads "A01-S7-R5".
        if (area.key == kRetiredSectionArea && r == kRetiredRow && c == kRetiredColumn) seat.section = SectionCode(area, kRetiredSection);
        seat.seatRow = RowCode(seat.section, r);
        seat.kind = area.categories[CategoryIndex(area, r)].key;
        seat.state = IsSold(area, r, c) ? 1 : 0;
        if (!AddSeat(layout.id, seat)) return false;
      }
    }
    return true;
  }

  sqlite3* m_db;
};

// One transaction around a change: rolled back unless committed.
class Transaction {
 public:
  // BEGIN IMMEDIATE takes the write lock before the handler reads, so its checks still hold when
  // it writes. SQLite refuses a BEGIN inside an open transaction, so these cannot be nested;
  // Open() is then false.
  explicit Transaction(LayoutStore& store) : m_store(store), m_open(store.Exec("BEGIN IMMEDIATE")) {}
  // Runs on each early return of a handler and undoes the seats already written when a later one
  // is refused.
  ~Transaction() {
    if (m_open) m_store.Exec("ROLLBACK");
  }
  bool Open() const { return m_open; }
  bool Commit() {
    if (!m_open) return false;
    // Cleared first so that the destructor does not roll back a second time. A failed COMMIT can
    // leave the transaction open, which is why it is rolled back here.
    m_open = false;
    if (m_store.Exec("COMMIT")) return true;
    m_store.Exec("ROLLBACK");
    return false;
  }

 private:
  LayoutStore& m_store;
  bool m_open;
};

// ---------------------------------------------------------------------------------------------
// Replies.

std::string CellOf(const DemoArea& area, const Seat& seat) {
  const DemoCategory* kind = FindKind(area, seat.kind);
  // The state goes before the kind: a seat with state 1 is grey whatever its kind. A seat with an
  // unlisted kind is grey too, but its attributes still carry the stored kind and state.
  std::string colour = seat.state ? kTakenColour : (kind ? kind->colour : std::string(kTakenColour));
  std::string xml = "<cell row=\"" + std::to_string(seat.row) + "\" col=\"" + std::to_string(seat.column) + "\"";
  xml += Attr("colour", colour);
  xml += Attr("caption", std::to_string(seat.numberA));
  xml += Attr(kCellAttrKind, kFlagOn);
  // The order must match kSeatAttrNames. The kind goes out twice, as the fifth and the tenth
  // value.
  const std::string values[10] = {seat.id, area.name, seat.section, seat.seatRow, seat.kind,
                                  std::to_string(seat.numberA), std::to_string(seat.numberB), std::to_string(seat.limitB),
                                  seat.state ? kFlagOn : kFlagOff, seat.kind};
  for (int i = 0; i < 10; ++i) xml += Attr(kSeatAttrNames[i], values[i]);
  return xml + "/>";
}

std::string LayoutReply(const Layout& layout, const std::vector<Seat>& seats) {
  const DemoHall* hall = nullptr;
  const DemoArea* area = SeatArea(layout.area, &hall);
  // The indexes are those of kLayoutHeaderElements. Slots 2 and 14 stay empty, and a slot whose
  // element name is null is left out of the reply.
  std::string header[16];
  header[0] = layout.title;
  header[1] = layout.area;
  header[3] = std::to_string(layout.rows);
  header[4] = std::to_string(layout.columns);
  header[5] = hall ? hall->name : std::string();
  header[6] = layout.info;
  header[7] = layout.hall;
  header[8] = layout.id;
  header[9] = std::to_string(seats.size());
  header[10] = layout.changed;
  header[11] = area ? area->extra : std::string();
  header[12] = area ? area->name : std::string();
  header[13] = layout.source;
  header[15] = layout.session;
  std::string xml;
  xml.reserve(seats.size() * 300 + 4096);
  xml += std::string(kReplyPrologue) + kMessageOpenTag;
  for (int field = 0; field < 16; ++field) {
    if (kLayoutHeaderElements[field]) xml += Element(kLayoutHeaderElements[field], header[field]);
  }
  xml += std::string(kMessageCloseTag) + kLegendBlockStart;
  // Without its area a layout has no legend and no cells here, though the header still gives the
  // number of stored seats.
  if (area) {
    for (const DemoCategory& c : area->categories) {
      xml += std::string("<t") + Attr(kLegendAttrCode, c.code) + Attr(kLegendAttrKey, c.key) + Attr(kLegendAttrPrice, c.price) +
             Attr(kLegendAttrName, c.name) + Attr(kLegendAttrColour, c.colour) + "/>";
    }
  }
  xml += std::string(kLegendBlockEnd) + kMapCaptionOpen + XmlEscape(layout.title) + kMapCaptionClose + kMapDocOpen + "<cells>";
  if (area) {
    for (const Seat& seat : seats) xml += CellOf(*area, seat);
  }
  return xml + "</cells>" + kMapDocClose;
}

// A cascade reply as LoadPairTables reads it: caption, list 1 and list 2.
std::string CascadeReply(const std::string& caption, const std::vector<std::pair<std::string, std::string>>& list1,
                         const std::vector<std::pair<std::string, std::string>>& list2) {
  // The names are taken from the reader's own paths, so both sides stay in step. Each path must
  // start with the five characters "/msg/".
  const char* captionName = kCascadePaths[0] + 5;  // the element after "/msg/"
  const char* list1Name = kCascadePaths[1] + 5;
  const char* list2Name = kCascadePaths[2] + 5;
  std::string xml = std::string(kReplyPrologue) + kMessageOpenTag + Element(captionName, caption) + "<" + list1Name + ">";
  for (const auto& [code, name] : list1) xml += "<o" + Attr(kCascadeAttrNames[0][0], code) + Attr(kCascadeAttrNames[0][1], name) + "/>";
  xml += std::string("</") + list1Name + "><" + list2Name + ">";
  for (const auto& [code, name] : list2) xml += "<t" + Attr(kCascadeAttrNames[1][0], code) + Attr(kCascadeAttrNames[1][1], name) + "/>";
  return xml + "</" + list2Name + ">" + kMessageCloseTag;
}

// The key goes out as the code because FindKind looks it up again when the choice comes back with
// a saved seat.
std::vector<std::pair<std::string, std::string>> Kinds(const DemoArea& area) {
  std::vector<std::pair<std::string, std::string>> kinds;
  for (const DemoCategory& c : area.categories) kinds.emplace_back(c.key, c.name);
  return kinds;
}

// ---------------------------------------------------------------------------------------------
// Checks shared by the changes.

struct Refusal {
  std::string message;
};

// The layout a change of this mode is about: a hall's (session empty) or the given session's.
std::optional<Layout> ModeLayout(LayoutStore& store, bool composed, const std::string& area, const Request& request) {
  std::string session = composed ? FormValue(request, kFormSessionRef) : std::string();
  // An empty session would make Find return the hall's own layout, and a session's request would
  // then change the seats of the hall.
  if (composed && session.empty()) return std::nullopt;
  return store.Find(area, session);
}

// SendSeats finds its layout by id, without ModeLayout, so this check keeps a hall request away
// from sessions' copies and a session request away from the hall's layout and other sessions.
bool BelongsToMode(const Layout& layout, bool composed, const Request& request) {
  return composed ? !layout.session.empty() && layout.session == FormValue(request, kFormSessionRef) : layout.session.empty();
}

// The seat codes of a saved or copied seat: a known kind, a listed section or none, a row of
// that section or none. Empty message when they are sound.
std::string CheckCodes(const DemoArea& area, const std::string& kind, const std::string& section,
                       const std::string& seatRow, int* limit) {
  // The codes are held against the area's lists, not against the cell the seat stands in. limit is
  // written only once the kind is known, so callers may use it only when the message is empty.
  if (!FindKind(area, kind)) return kLayoutMsgUnknownKind;
  *limit = kNoSectionLimit;
  // A row code is built on a section's code, so a row without a section is refused. With neither,
  // the limit stays at 999.
  if (section.empty()) return seatRow.empty() ? std::string() : kLayoutMsgUnknownRow;
  int s = ListedSection(area, section);
  if (!s) return kLayoutMsgUnknownSection;
  *limit = SectionLimit(area, s);
  if (!seatRow.empty() && !ListedRow(area, section, seatRow)) return kLayoutMsgUnknownRow;
  return {};
}

// The values point into the given vector, which must outlive the map and must not grow or be
// sorted while the map is in use.
std::map<std::pair<int, int>, const Seat*> Occupied(const std::vector<Seat>& seats) {
  std::map<std::pair<int, int>, const Seat*> at;
  for (const Seat& seat : seats) at[{seat.row, seat.column}] = &seat;
  return at;
}

// ---------------------------------------------------------------------------------------------
// Handlers.

Reply LoadLayout(LayoutStore& store, bool composed, const Request& request) {
  std::string areaKey = FormValue(request, kFormArea);
  const DemoHall* hall = nullptr;
  const DemoArea* area = SeatArea(areaKey, &hall);
  if (!area) return Message(kLayoutMsgNoLayout);
  if (!composed) {
    auto layout = store.Find(areaKey, "");
    if (!layout || layout->id != FormValue(request, kFormLayout)) return Message(kLayoutMsgNoLayout);
    return XmlText(LayoutReply(*layout, store.Seats(layout->id)));
  }
  std::string session = FormValue(request, kFormSessionRef);
  std::optional<DemoSession> demoSession = SaleData(store.Db()).FindSession(session);
  // A session belongs to one hall, so an area of another hall has no layout for it and no copy is
  // made.
  if (!demoSession || demoSession->hallKey != hall->key) return Message(kLayoutMsgNoLayout);
  auto layout = store.Find(areaKey, session);
  if (!layout) {
    // The session's first load: its own copy of the hall's layout.
    auto hallLayout = store.Find(areaKey, "");
    std::string source = FormValue(request, kFormSource);
    if (!hallLayout || (!source.empty() && source != hallLayout->id)) return Message(kLayoutMsgNoLayout);
    std::string id = FormValue(request, kFormLayout);
    // The request may propose the id of the copy. An empty one, or one already in use, is
    // replaced: for the layout "L-A01" and a session X the id becomes "L-A01@X".
    if (id.empty() || store.FindById(id)) id = hallLayout->id + "@" + session;
    std::string title = demoSession->field[1] + " " + demoSession->field[3] + " " + area->name;
    Transaction transaction(store);
    if (!transaction.Open() || !store.CopyFor(*hallLayout, id, session, title) || !transaction.Commit())
      return Message(kLayoutMsgFailed);
    // Read back instead of being put together here, since the time of the change is set by the
    // database.
    layout = store.Find(areaKey, session);
    if (!layout) return Message(kLayoutMsgFailed);
  }
  return XmlText(LayoutReply(*layout, store.Seats(layout->id)));
}

// Each level answers the choice before it: an area gives its sections, a section its rows, and a
// row the kinds alone. An unknown code gets the same elements with empty lists, not a message, so
// the reply keeps the shape of a cascade.
Reply SeatLists(int level, const Request& request) {
  if (level == 1) {
    const DemoArea* area = SeatArea(FormValue(request, kFormArea));
    if (!area) return XmlText(CascadeReply("", {}, {}));
    std::vector<std::pair<std::string, std::string>> sections;
    for (int s = 1; s <= SectionCount(*area); ++s) sections.emplace_back(SectionCode(*area, s), SectionName(*area, s));
    return XmlText(CascadeReply("区段", sections, Kinds(*area)));
  }
  if (level == 2) {
    std::string section = FormValue(request, kFormSection);
    const DemoArea* area = AreaOfSectionCode(section);
    if (!area || !ListedSection(*area, section)) return XmlText(CascadeReply("", {}, {}));
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 1; r <= area->rows; ++r) rows.emplace_back(RowCode(section, r), RowName(r));
    return XmlText(CascadeReply("排", rows, Kinds(*area)));
  }
  std::string seatRow = FormValue(request, kFormSeatRow);
  const DemoArea* area = AreaOfSectionCode(seatRow);
  // Cutting at the last "-R" turns "A01-S2-R10" into "A01-S2", the section that ListedRow expects
  // as the start of the row code.
  size_t cut = seatRow.rfind("-R");
  std::string section = cut == std::string::npos ? std::string() : seatRow.substr(0, cut);
  if (!area || !ListedSection(*area, section) || !ListedRow(*area, section, seatRow)) return XmlText(CascadeReply("", {}, {}));
  return XmlText(CascadeReply("座位类型", {}, Kinds(*area)));
}

Reply SaveSeat(LayoutStore& store, bool composed, bool newSeatPath, const Request& request) {
  std::string areaKey = FormValue(request, kFormArea);
  const DemoArea* area = SeatArea(areaKey);
  if (!area) return Message(kLayoutMsgNoLayout);
  Transaction transaction(store);
  if (!transaction.Open()) return Message(kLayoutMsgFailed);
  auto layout = ModeLayout(store, composed, areaKey, request);
  // Area, layout id and hall of the request must all fit the stored layout, so a page opened for
  // another layout cannot write to this one.
  if (!layout || layout->id != FormValue(request, kFormLayout) || layout->hall != FormValue(request, kFormHall))
    return Message(kLayoutMsgNoLayout);
  Seat seat;
  if (!ParseNumber(FormValue(request, kFormNumber), 1, 999, &seat.numberA)) return Message(kLayoutMsgBadNumber);
  seat.kind = FormValue(request, kFormKind);
  seat.section = FormValue(request, kFormSection);
  seat.seatRow = FormValue(request, kFormSeatRow);
  if (std::string refused = CheckCodes(*area, seat.kind, seat.section, seat.seatRow, &seat.limitB); !refused.empty())
    return Message(refused);
  if (!ParsePosition(FormValue(request, kFormPositions), &seat.row, &seat.column)) return Message(kLayoutMsgBadRequest);
  if (seat.row < 1 || seat.column < 1 || seat.row > layout->rows || seat.column > layout->columns)
    return Message(kLayoutMsgOutOfRange);
  // The on flag is stored as 1, which draws the seat grey. Anything but the two flags is refused
  // and not taken for off.
  std::string state = FormValue(request, kFormState);
  if (state != kFlagOff && state != kFlagOn) return Message(kLayoutMsgBadRequest);
  seat.state = state == kFlagOn ? 1 : 0;
  std::vector<Seat> seats = store.Seats(layout->id);
  auto occupied = Occupied(seats);
  std::string id = FormValue(request, kFormIds);
  bool isNew = composed ? FormValue(request, kFormNew) == kFlagOn : newSeatPath;
  // Refuses both contradictions with one comparison: a new seat that brings an id, and a change
  // that names none.
  if (isNew == !id.empty()) return Message(kLayoutMsgBadRequest);
  if (isNew) {
    // The table's UNIQUE would stop this as well, but then the operator would get the general
    // failure text.
    if (occupied.count({seat.row, seat.column})) return Message(kLayoutMsgTaken);
    seat.id = store.NewSeatId(*layout);
    // Number B follows number A up to the limit: number 12 in a section six columns wide gets 6.
    seat.numberB = std::min(seat.numberA, seat.limitB);
    if (!store.AddSeat(layout->id, seat)) return Message(kLayoutMsgFailed);
  } else {
    auto it = std::find_if(seats.begin(), seats.end(), [&](const Seat& s) { return s.id == id; });
    if (it == seats.end()) return Message(kLayoutMsgUnknownSeat);
    // The dialog edits a seat where it stands.
    if (it->row != seat.row || it->column != seat.column) return Message(kLayoutMsgStale);
    seat.id = id;
    // The stored number B is kept but cut to the limit of the chosen section: 9 becomes 6 in a
    // section six columns wide. A stored 0 counts as no number, and number A takes its place.
    seat.numberB = std::min(it->numberB > 0 ? it->numberB : seat.numberA, seat.limitB);
    if (!store.UpdateSeat(layout->id, seat)) return Message(kLayoutMsgFailed);
  }
  if (!store.Touch(layout->id) || !transaction.Commit()) return Message(kLayoutMsgFailed);
  return Message(kLayoutMsgSaved);
}

Reply SendSeats(LayoutStore& store, bool composed, const Request& request) {
  Transaction transaction(store);
  if (!transaction.Open()) return Message(kLayoutMsgFailed);
  auto layout = store.FindById(FormValue(request, kFormLayout));
  if (!layout || !BelongsToMode(*layout, composed, request)) return Message(kLayoutMsgNoLayout);
  std::vector<std::string> ids = Pieces(FormValue(request, kFormSeats), kIdSeparator);
  // The set drops ids sent twice. Otherwise the second removal would find no row and the whole
  // request would be refused. Empty pieces are dropped as well.
  std::set<std::string> unique(ids.begin(), ids.end());
  unique.erase("");
  if (unique.empty()) return Message(kLayoutMsgNothing);
  for (const std::string& id : unique) {
    // One unknown id also undoes the removals made before it, because this return leaves the
    // transaction uncommitted.
    if (!store.RemoveSeat(layout->id, id)) return Message(kLayoutMsgUnknownSeat);
  }
  if (!store.Touch(layout->id) || !transaction.Commit()) return Message(kLayoutMsgFailed);
  return Message(std::string(kLayoutMsgRemoved) + "：" + std::to_string(unique.size()));
}

// Judges the whole move before writing any of it, so that seats can shift in a chain or change
// places. Only row and column change; numbers, section, row code and kind stay with the seat.
Reply MoveSeats(LayoutStore& store, bool composed, const Request& request) {
  std::string areaKey = FormValue(request, kFormArea);
  Transaction transaction(store);
  if (!transaction.Open()) return Message(kLayoutMsgFailed);
  auto layout = ModeLayout(store, composed, areaKey, request);
  if (!layout) return Message(kLayoutMsgNoLayout);
  std::vector<std::string> ids = Pieces(FormValue(request, kFormIds), kIdSeparator);
  std::vector<std::string> targets = Pieces(FormValue(request, kFormPositions), kIdSeparator);
  std::vector<std::string> free = Pieces(FormValue(request, kFormFree), kIdSeparator);
  if (ids.empty()) return Message(kLayoutMsgNothing);
  if (ids.size() != targets.size()) return Message(kLayoutMsgBadRequest);
  std::vector<Seat> seats = store.Seats(layout->id);
  auto occupied = Occupied(seats);
  std::map<std::string, Seat> moving;
  std::set<std::pair<int, int>> taken, freeTargets;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto it = std::find_if(seats.begin(), seats.end(), [&](const Seat& s) { return s.id == ids[i]; });
    // A repeated id is refused like an unknown one, since one seat cannot have two targets.
    if (it == seats.end() || moving.count(ids[i])) return Message(kLayoutMsgUnknownSeat);
    Seat seat = *it;
    if (!ParsePosition(targets[i], &seat.row, &seat.column)) return Message(kLayoutMsgBadRequest);
    if (seat.row < 1 || seat.column < 1 || seat.row > layout->rows || seat.column > layout->columns)
      return Message(kLayoutMsgOutOfRange);
    if (!taken.insert({seat.row, seat.column}).second) return Message(kLayoutMsgTaken);
    moving[seat.id] = seat;
  }
  // A target may hold a seat only when that seat moves away too.
  for (const auto& target : taken) {
    // For example, a seat goes from 3:4 to 3:5 while the one at 3:5 goes to 3:6. The first target
    // is occupied by a moving seat and is allowed; 3:6 is empty and is the only one noted as free.
    auto at = occupied.find(target);
    if (at == occupied.end()) freeTargets.insert(target);
    else if (!moving.count(at->second->id)) return Message(kLayoutMsgTaken);
  }
  std::set<std::pair<int, int>> sentFree;
  for (const std::string& piece : free) {
    int r = 0, c = 0;
    if (!ParsePosition(piece, &r, &c)) return Message(kLayoutMsgBadRequest);
    sentFree.insert({r, c});
  }
  // The request lists the targets that its sender took to be empty. If they differ from those
  // empty now, the sender's picture is out of date, and the move is refused even where it would
  // fit. As sets, the lists may differ in order and repeats.
  if (sentFree != freeTargets) return Message(kLayoutMsgStale);
  // Out of the way first, so that seats may take each other's cells.
  int parked = 0;
  for (const auto& [id, seat] : moving) {
    Seat away = seat;
    // UNIQUE(layout, row, col) is checked at each UPDATE, so two seats changing places would
    // collide on the first one. Rows -1, -2 and so on in column 0 lie outside the grid and are
    // different for each seat.
    away.row = -(++parked);
    away.column = 0;
    if (!store.UpdateSeat(layout->id, away)) return Message(kLayoutMsgFailed);
  }
  for (const auto& [id, seat] : moving) {
    if (!store.UpdateSeat(layout->id, seat)) return Message(kLayoutMsgFailed);
  }
  if (!store.Touch(layout->id) || !transaction.Commit()) return Message(kLayoutMsgFailed);
  return Message(std::string(kLayoutMsgMoved) + "：" + std::to_string(moving.size()));
}

// Entry i of every list describes one new seat, and the number of positions sets how many there
// are. All entries are checked before the first is written.
Reply CopySeats(LayoutStore& store, bool composed, const Request& request) {
  Transaction transaction(store);
  if (!transaction.Open()) return Message(kLayoutMsgFailed);
  std::vector<std::string> areas = Pieces(FormValue(request, kFormArea), kPieceSep);
  std::vector<std::string> layouts = Pieces(FormValue(request, kFormLayout), kPieceSep);
  std::vector<std::string> halls = Pieces(FormValue(request, kFormHall), kPieceSep);
  std::vector<std::string> numbersA = Pieces(FormValue(request, kFormNumberA), kPieceSep);
  std::vector<std::string> numbersB = Pieces(FormValue(request, kFormNumberB), kPieceSep);
  std::vector<std::string> positions = Pieces(FormValue(request, kFormPositions), kIdSeparator);
  std::vector<std::string> kinds = Pieces(FormValue(request, kFormKind), kPieceSep);
  std::vector<std::string> sections = Pieces(FormValue(request, kFormSection), kPieceSep);
  std::vector<std::string> seatRows = Pieces(FormValue(request, kFormSeatRow), kPieceSep);
  std::vector<std::string> states = Pieces(FormValue(request, kFormState), kPieceSep);
  std::string option = FormValue(request, kFormOption);
  if (option != kFlagOff && option != kFlagOn) return Message(kLayoutMsgBadRequest);
  const size_t n = positions.size();
  if (n == 0) return Message(kLayoutMsgNothing);
  // Empty trailing pieces of the code lists stand for empty codes.
  for (auto* list : {&sections, &seatRows}) list->resize(std::max(list->size(), n));
  // The resize above only lengthens, so a code list with more than n entries still fails here, as
  // does any other list of the wrong length.
  for (const auto* list : {&areas, &layouts, &halls, &numbersA, &numbersB, &kinds, &sections, &seatRows, &states}) {
    if (list->size() != n) return Message(kLayoutMsgBadRequest);
  }
  // The first entry picks the area and the layout for all; the loop below refuses an entry that
  // names a different one.
  const DemoArea* area = SeatArea(areas[0]);
  if (!area) return Message(kLayoutMsgNoLayout);
  auto layout = ModeLayout(store, composed, areas[0], request);
  if (!layout) return Message(kLayoutMsgNoLayout);
  // More copies than cells cannot fit. The casts come before the multiplication so that the
  // product is not computed as an int.
  if (n > static_cast<size_t>(layout->rows) * static_cast<size_t>(layout->columns)) return Message(kLayoutMsgBadRequest);
  std::vector<Seat> seats = store.Seats(layout->id);
  auto occupied = Occupied(seats);
  std::set<std::pair<int, int>> targets;
  std::vector<Seat> copies;
  for (size_t i = 0; i < n; ++i) {
    if (areas[i] != layout->area || layouts[i] != layout->id || halls[i] != layout->hall) return Message(kLayoutMsgNoLayout);
    Seat seat;
    if (!ParseNumber(numbersA[i], 1, 999, &seat.numberA)) return Message(kLayoutMsgBadNumber);
    seat.kind = kinds[i];
    seat.section = sections[i];
    seat.seatRow = seatRows[i];
    if (std::string refused = CheckCodes(*area, seat.kind, seat.section, seat.seatRow, &seat.limitB); !refused.empty())
      return Message(refused);
    // The limit was set by CheckCodes just above, so this check must follow it. A number B over
    // the limit is refused here, whereas SaveSeat cuts it down.
    if (!ParseNumber(numbersB[i], 1, seat.limitB, &seat.numberB)) return Message(kLayoutMsgBadNumberB);
    if (states[i] != kCopyFlagSet && states[i] != kCopyFlagClear) return Message(kLayoutMsgBadRequest);
    // The set flag stores 0 and the clear flag 1, the opposite of the on flag in SaveSeat.
    seat.state = states[i] == kCopyFlagSet ? 0 : 1;
    if (!ParsePosition(positions[i], &seat.row, &seat.column)) return Message(kLayoutMsgBadRequest);
    if (seat.row < 1 || seat.column < 1 || seat.row > layout->rows || seat.column > layout->columns)
      return Message(kLayoutMsgOutOfRange);
    // occupied knows the stored seats and targets the earlier entries of this request; it takes
    // both to find a cell used twice.
    if (occupied.count({seat.row, seat.column}) || !targets.insert({seat.row, seat.column}).second)
      return Message(kLayoutMsgTaken);
    copies.push_back(seat);
  }
  // The id is drawn seat by seat, because each call moves the counter on and the next one must see
  // it.
  for (Seat& seat : copies) {
    seat.id = store.NewSeatId(*layout);
    if (!store.AddSeat(layout->id, seat)) return Message(kLayoutMsgFailed);
  }
  if (!store.Touch(layout->id) || !transaction.Commit()) return Message(kLayoutMsgFailed);
  return Message(std::string(kLayoutMsgCopied) + "：" + std::to_string(copies.size()));
}

}  // namespace

void AddLayoutService(StandInServer& server) {
  // The handlers registered below keep this pointer, so the database must outlive them.
  TicketDatabase* db = &server.Database();
  // A session's own layout names a session of the sale tables.
  server.AfterOpen([db](TicketDatabase&, std::string* error) { return SaleData(*db).Prepare(SaleData::Today(), error); });
  // Only an operator with the layout page among the functions reaches a layout; the tables are
  // made and seeded on the first request (the server's lock is held around every handler).
  auto guarded = [db](std::function<Reply(LayoutStore&, const Request&)> handler) {
    // Takes db and the handler by value, because the returned function runs after AddLayoutService
    // has ended.
    return [db, handler](const Request& request) {
      std::optional<std::string> login;
      if (!request.sessionCookie.empty()) login = db->SessionLogin(request.sessionCookie);
      // A missing cookie and one without a login end alike, in plain text and not in the XML form
      // of the other replies.
      if (!login) {
        Reply refused;
        refused.body = kNotLoggedInText;
        refused.contentType = "text/plain; charset=UTF-8";
        return refused;
      }
      bool allowed = false;
      for (const Function& f : db->FunctionsOf(*login)) allowed = allowed || f.url == kVenueLayoutsPage;
      if (!allowed) return Message(kLayoutMsgNoRight);
      // The store holds just the connection, so a new one for each request costs little. Ready
      // must come before the handler, which expects the tables and the seeded layouts.
      LayoutStore store(db->Handle());
      if (!store.Ready()) return Message(kLayoutMsgFailed);
      return handler(store, request);
    };
  };
  // composed is captured by value, as the loop variable is gone when a handler runs. The pick
  // lists are registered for both modes but give the same answer in each, since they read the demo
  // halls and not the stored layouts.
  for (bool composed : {false, true}) {
    server.Handle(composed ? kComposedLayoutLoadPath : kLayoutLoadPath,
                  guarded([composed](LayoutStore& store, const Request& r) { return LoadLayout(store, composed, r); }));
    server.Handle(composed ? kComposedSendSeatsPath : kSendSeatsPath,
                  guarded([composed](LayoutStore& store, const Request& r) { return SendSeats(store, composed, r); }));
    server.Handle(composed ? kComposedMoveSeatsPath : kMoveSeatsPath,
                  guarded([composed](LayoutStore& store, const Request& r) { return MoveSeats(store, composed, r); }));
    server.Handle(composed ? kComposedCopySeatsPath : kCopySeatsPath,
                  guarded([composed](LayoutStore& store, const Request& r) { return CopySeats(store, composed, r); }));
    server.Handle(composed ? kComposedSeatListsPath : kSeatListsPath,
                  guarded([](LayoutStore&, const Request& r) { return SeatLists(1, r); }));
    server.Handle(composed ? kComposedSeatLevel2Path : kSeatLevel2Path,
                  guarded([](LayoutStore&, const Request& r) { return SeatLists(2, r); }));
    server.Handle(composed ? kComposedSeatLevel3Path : kSeatLevel3Path,
                  guarded([](LayoutStore&, const Request& r) { return SeatLists(3, r); }));
  }
  // The hall mode has separate paths for a new and a changed seat. The session mode has one path
  // for both, and SaveSeat tells them apart there by a form flag.
  server.Handle(kNewSeatPath, guarded([](LayoutStore& store, const Request& r) { return SaveSeat(store, false, true, r); }));
  server.Handle(kSaveSeatPath, guarded([](LayoutStore& store, const Request& r) { return SaveSeat(store, false, false, r); }));
  server.Handle(kComposedSaveSeatPath,
                guarded([](LayoutStore& store, const Request& r) { return SaveSeat(store, true, false, r); }));
}

}  // namespace standin
