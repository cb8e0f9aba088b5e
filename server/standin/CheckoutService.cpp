/*
 * Answers the checkout, order, release and seat-detail requests and keeps their state in SQLite
 * tables. A checkout puts short-lived holds on seats, or on numbered places of an area sold by
 * quantity, and returns the hold keys with the price categories. An order then presents those
 * keys: it is checked against the holds, priced again on the server and turned into tickets in one
 * transaction that also removes the holds. A release drops holds without an order. Expiry is a
 * stored time compared with the server's clock, so a lapsed hold or reservation stops counting
 * without a timer.
 */
#include "CheckoutService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "BuyerService.h"
#include "CheckoutProtocol.h"
#include "DemoHalls.h"
#include "FormBody.h"
#include "MapData.h"
#include "SaleData.h"
#include "ServiceReplies.h"
#include "SqlStatement.h"
#include "StandInTexts.h"

namespace standin {
namespace {

// Limit for a checkout and for an order alike; exactly 1000 passes. kMsgTooMany spells the number
// out, so the two change together.
constexpr size_t kMaxTickets = 1000;
constexpr char kSettingHoldSeconds[] = "hold_seconds";
// FillDemo stores this in checkout_settings when it first fills the tables, and the stored value
// wins from then on. A new default here does not reach a database that is already filled.
constexpr char kDefaultHoldSeconds[] = "300";
constexpr long long kDaySeconds = 86400;

// What the server says when it refuses.
constexpr char kMsgNoSession[] = "没有这个场次。";
// Also the answer when the transaction of a checkout or an order fails and is rolled back.
constexpr char kMsgIncomplete[] = "请求不完整，请重试。";
constexpr char kMsgTooMany[] = "一次最多 1000 张票。";
constexpr char kMsgNoSeatFormat[] = "座位 %s 不存在，请刷新座位图。";
constexpr char kMsgSoldFormat[] = "座位 %s 已售出，请刷新座位图。";
constexpr char kMsgHeldFormat[] = "座位 %s 已被其他售票员锁定，请刷新座位图。";
constexpr char kMsgKeysDiffer[] = "座位的票价区与请求不符，请刷新座位图。";
constexpr char kMsgNotQuantity[] = "这个区域不按数量售票。";
constexpr char kMsgNoPriceAreaFormat[] = "区域没有票价区 %s。";
constexpr char kMsgNotEnoughFormat[] = "%s 只剩 %d 张。";
constexpr char kMsgHoldsGone[] = "座位的锁定已过期或不属于本售票员，请重新选座。";
constexpr char kMsgHoldsDiffer[] = "订单的座位与锁定的座位不一致。";
// Takes the category type first and the seat second.
constexpr char kMsgNoPriceFormat[] = "票类 %s 没有座位 %s 的价格。";
constexpr char kMsgBadPercent[] = "折扣无效。";
constexpr char kMsgPriceDiffersFormat[] = "座位 %s 的票价与服务器计算的不一致。";
// Takes the client's amount first, then the server's.
constexpr char kMsgAmountDiffersFormat[] = "订单金额 %s 与服务器计算的 %s 不一致。";
constexpr char kMsgOverLimitFormat[] = "订单金额超过限额 %d 元。";
constexpr char kMsgBadExpiry[] = "预留期限无效。";
constexpr char kMsgReleased[] = "释放成功";
constexpr char kDetailHold[] = "锁定";
constexpr char kDetailSold[] = "已售";
constexpr char kDetailReserved[] = "预留";
// A sold ticket takes its seat for good, and its expiry, stored as 0, is not looked at. A reserved
// one takes the seat until its expiry has come.
constexpr char kStateSold[] = "sold";
constexpr char kStateReserved[] = "reserved";

// The seat index of the tickets cannot be unique: a lapsed reservation keeps its row while the
// seat is sold again. That a seat has one live hold is kept by the checkout code, not by the
// tables. The INSERTs fill the columns by position, so a change in their order has to be repeated
// there.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS checkout_settings(name TEXT PRIMARY KEY, value TEXT);"
    "CREATE TABLE IF NOT EXISTS checkout_counters(name TEXT PRIMARY KEY, value INTEGER);"
    "CREATE TABLE IF NOT EXISTS checkout_lists(list TEXT, code TEXT, name TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS checkout_categories(seq INTEGER PRIMARY KEY, f0 TEXT, f1 TEXT, f2 TEXT, f3 TEXT,"
    " f4 TEXT, f5 TEXT, f6 TEXT, f7 TEXT, f8 TEXT, f9 TEXT, f10 TEXT, f11 TEXT);"
    "CREATE TABLE IF NOT EXISTS checkout_holds(key TEXT PRIMARY KEY, operator TEXT, session TEXT, area TEXT,"
    " seat TEXT, price_area TEXT, row INTEGER, col INTEGER, mode TEXT, made INTEGER, expires INTEGER);"
    "CREATE INDEX IF NOT EXISTS checkout_holds_seat ON checkout_holds(session, area, seat);"
    "CREATE TABLE IF NOT EXISTS checkout_orders(id TEXT PRIMARY KEY, operator TEXT, session TEXT, area TEXT,"
    " kind TEXT, type TEXT, percent TEXT, amount TEXT, option TEXT, expiry TEXT, buyer TEXT, buyers TEXT,"
    " made INTEGER);"
    "CREATE TABLE IF NOT EXISTS checkout_tickets(key TEXT PRIMARY KEY, order_id TEXT, seq INTEGER, session TEXT,"
    " area TEXT, seat TEXT, price_area TEXT, row INTEGER, col INTEGER, type TEXT, price TEXT, bundle TEXT,"
    " hold TEXT, state TEXT, expires INTEGER);"
    "CREATE INDEX IF NOT EXISTS checkout_tickets_seat ON checkout_tickets(session, area, seat);";

// ---------------------------------------------------------------------------------------------
// Texts, times and amounts.

template <class... Args>
std::string Printf(const char* format, Args... args) {
  // A longer result is cut at 511 bytes. The arguments pass through C varargs, so strings go in as
  // c_str().
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

// Escapes the text, so it cannot wrap finished XML; CheckoutReply writes the tags around its hold,
// category and seat lists by hand for that reason.
std::string Element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

// The time as the checkout shows it: year-month-day hour:minute:second, local.
std::string TimeText(long long seconds) {
  // Uses the time zone of the server process, as ParseTimeText does, so that both mean the same
  // moment by the same text.
  time_t at = static_cast<time_t>(seconds);
  struct tm fields {};
  localtime_r(&at, &fields);
  char text[64];
  std::strftime(text, sizeof text, (std::string(kExpiryDateFormat) + kDateTimeSep + kExpiryTimeFormat).c_str(), &fields);
  return text;
}

// A count of 0 inside the text gives true, so a caller that needs a digit tests the length too, as
// QuantityCheckout does for its quantities.
bool Digits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  for (size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "YYYY-MM-DD hh:mm:ss" as a local time; false for anything else.
bool ParseTimeText(const std::string& text, long long* seconds) {
  // The length is tested first, so the fixed positions exist when they are read. Parts must be
  // padded to full width: 2030-1-5 is refused.
  if (text.size() != 19 || !Digits(text, 0, 4) || text[4] != kDateSep[0] || !Digits(text, 5, 2) || text[7] != kDateSep[0] ||
      !Digits(text, 8, 2) || text[10] != kDateTimeSep[0] || !Digits(text, 11, 2) || text[13] != kTimeSep[0] ||
      !Digits(text, 14, 2) || text[16] != kTimeSep[0] || !Digits(text, 17, 2))
    return false;
  struct tm fields {};
  // struct tm counts years from 1900 and months from 0, so 2030-03 becomes 130 and 2.
  fields.tm_year = std::atoi(text.substr(0, 4).c_str()) - 1900;
  fields.tm_mon = std::atoi(text.substr(5, 2).c_str()) - 1;
  fields.tm_mday = std::atoi(text.substr(8, 2).c_str());
  fields.tm_hour = std::atoi(text.substr(11, 2).c_str());
  fields.tm_min = std::atoi(text.substr(14, 2).c_str());
  fields.tm_sec = std::atoi(text.substr(17, 2).c_str());
  // Lets mktime work out whether summer time applies. With 0 a summer time would come out an hour
  // off in zones that have it.
  fields.tm_isdst = -1;
  time_t at = std::mktime(&fields);
  // -1 is how mktime reports failure; *seconds is then left as it was.
  if (at == static_cast<time_t>(-1)) return false;
  *seconds = at;
  return true;
}

// An amount as the order carries it; empty for one that is not a number or too large to print.
std::string AmountText(double amount) {
  // The bound keeps the printed number short enough for the buffer. Order compares prices and
  // amounts by this text, so a client has to print them in the same format to be accepted.
  if (!std::isfinite(amount) || std::fabs(amount) >= 1e15) return {};
  char text[64];
  std::snprintf(text, sizeof text, kCheckoutAmountFormat, amount);
  return text;
}

// The value of a key in a form body as it came (first one wins, as for request.form).
std::string RawValue(const std::string& body, const char* key) {
  // Leaves the value encoded, because lists must be split at their literal separators before they
  // are decoded; the key is decoded for the comparison. For a=1&a=2 and the key a the result is 1.
  // A missing key and an empty value look alike.
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string piece = body.substr(start, end - start);
    size_t eq = piece.find('=');
    if (eq != std::string::npos && UrlDecode(piece.substr(0, eq)) == key) return piece.substr(eq + 1);
    // After the last piece this is body.size() + 1, which ends the loop.
    start = end + 1;
  }
  return {};
}

// The pieces of a raw value between separators, still encoded.
std::vector<std::string> RawPieces(const std::string& raw, char separator) {
  std::vector<std::string> pieces;
  // An empty value gives no pieces, so callers can test a list with empty(). Otherwise empty
  // pieces are kept: a,,b split at the comma gives three.
  if (raw.empty()) return pieces;
  size_t start = 0;
  while (true) {
    size_t end = raw.find(separator, start);
    pieces.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

// A list value: split at the separator first, then each item decoded, so no item can hold one.
std::vector<std::string> SplitRaw(const std::string& raw, char separator, CodePage page) {
  std::vector<std::string> items;
  for (const std::string& piece : RawPieces(raw, separator)) items.push_back(DecodeText(UrlDecode(piece), page));
  return items;
}

std::vector<std::string> ListValue(const Request& request, const char* key, const char* separator, CodePage page) {
  // Just the first character of separator is used.
  return SplitRaw(RawValue(request.body, key), separator[0], page);
}

// ---------------------------------------------------------------------------------------------
// Categories and the amount, computed as the checkout computes it.

struct Category {
  // As the code below reads them: 0 the type, 1 kFlagOn if a percent may be given, 2 the unit
  // price, 3 the price-area keys covered, 4 and 5 the free and the paid tickets of a bundle, 7 the
  // line code, 11 the price of a whole bundle. The others are passed on to the client.
  std::string field[12];
};

// byTypeAndKey finds the price for a seat; byType gives one record of a type, from which Order
// learns whether a percent applies. Where rows share a key, the one with the highest seq stays.
// Find returns a pointer into the map, so the object must outlive its use.
struct Categories {
  std::map<std::string, Category> byType;
  std::map<std::pair<std::string, std::string>, Category> byTypeAndKey;
  const Category* Find(const std::string& type, const std::string& key) const {
    auto it = byTypeAndKey.find({type, key});
    return it == byTypeAndKey.end() ? nullptr : &it->second;
  }
};

// Unlike RawPieces, this gives one empty key for an empty text. The empty key is also what
// SeatCheckout assigns to a seat without a category.
std::vector<std::string> SplitKeys(const std::string& keys) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t end = keys.find(kCategoryKeySep, start);
    pieces.push_back(keys.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return pieces;
}

Categories LoadCategories(sqlite3* db) {
  Categories all;
  SqlStatement row(db, "SELECT f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11 FROM checkout_categories ORDER BY seq");
  while (row.Step()) {
    Category c;
    for (int i = 0; i < 12; ++i) c.field[i] = row.Text(i);
    all.byType[c.field[0]] = c;
    // A row that covers several price areas is stored under each of their keys, so T4 is found
    // from whichever of them a seat has.
    for (const std::string& key : SplitKeys(c.field[3])) all.byTypeAndKey[{c.field[0], key}] = c;
  }
  return all;
}

// flag is kFlagOn for a ticket that is free within its bundle. price is the printed price with the
// percent already applied.
struct PricedItem {
  std::string flag;
  std::string price;
};

// The total and every item's bundle flag and price, items given by their price-area keys in
// order; false when an item's category is missing.
bool ComputeAmount(const Categories& categories, const std::string& type, const std::string& percent,
                   const std::vector<std::string>& keys, double* total, std::vector<PricedItem>* items) {
  // Works in two passes: the first counts the tickets per key and adds up the total, the second
  // hands out flags and prices in the order of the lines. The same factor is applied to the total
  // and to the single prices.
  double factor = std::atof(percent.c_str()) / kPercentBase;
  std::map<std::string, long> counts;
  for (const std::string& key : keys) ++counts[key];
  std::map<std::string, long> marked;
  double sum = 0;
  for (const auto& [key, n] : counts) {
    const Category* c = categories.Find(type, key);
    // Leaves before *total and *items are written, so on false they keep what they held.
    if (!c) return false;
    long t = std::atoi(c->field[4].c_str());
    long u = std::atoi(c->field[5].c_str());
    // Without bundle sizes there is nothing to divide by, so the unit price is taken times the
    // count.
    if (t + u <= 0) {
      marked[key] = 0;
      sum += std::atof(c->field[2].c_str()) * static_cast<double>(n);
    } else {
      // The integer division comes first and counts whole bundles. T3 in P3 has 1 free and 2 paid,
      // so 6 tickets give 6 / 3 * 1 = 2 free ones. With a unit price of 100 the bundle costs 200,
      // and the sum is 200 * 6 / 3 = 400, the same as four paid tickets.
      marked[key] = std::clamp<long>(n / (t + u) * t, 0, n);
      sum += std::atof(c->field[11].c_str()) * static_cast<double>(n) / static_cast<double>(t + u);
    }
  }
  *total = sum * factor;
  items->clear();
  for (const std::string& key : keys) {
    PricedItem item;
    std::string price;
    if (marked[key] > 0) {
      --marked[key];
      item.flag = kFlagOn;
      price = kFlagOff;
    } else {
      item.flag = kFlagOff;
      // Not null, since the first pass has found a category for each key.
      price = categories.Find(type, key)->field[2];
    }
    item.price = AmountText(std::atof(price.c_str()) * factor);
    items->push_back(item);
  }
  return true;
}

bool ValidPercent(const std::string& text) {
  // Accepts 0 to 100. The limit of three characters also keeps atoi within range.
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::atoi(text.c_str()) < 101;
}

// ---------------------------------------------------------------------------------------------
// The tables.

std::string Setting(sqlite3* db, const char* name, const char* fallback) {
  // Read from the table at each call, so a changed setting works without a restart.
  SqlStatement row(db, "SELECT value FROM checkout_settings WHERE name = ?");
  row.Bind(std::string(name));
  return row.Step() ? row.Text(0) : std::string(fallback);
}

// The first number is 1. The handlers call this inside their transactions, so a rollback takes the
// number back as well. Seat holds and quantity holds draw from the same counter.
long long NextNumber(sqlite3* db, const char* name) {
  SqlStatement(db, "INSERT OR IGNORE INTO checkout_counters VALUES(?, 0)").Bind(std::string(name)).Run();
  SqlStatement(db, "UPDATE checkout_counters SET value = value + 1 WHERE name = ?").Bind(std::string(name)).Run();
  SqlStatement row(db, "SELECT value FROM checkout_counters WHERE name = ?");
  row.Bind(std::string(name));
  return row.Step() ? row.Int(0) : 0;
}

// row and column place a seat in its area; a quantity hold leaves row at 0 and keeps its number in
// column. HoldOnSeat fills in just key and op, FindHold everything.
struct Hold {
  std::string key, op, session, area, seat, priceArea, mode;
  int row = 0, column = 0;
  long long expires = 0;
};

std::vector<DemoCode> ListOf(sqlite3* db, const char* list) {
  std::vector<DemoCode> codes;
  SqlStatement row(db, "SELECT code, name FROM checkout_lists WHERE list = ? ORDER BY seq");
  row.Bind(std::string(list));
  while (row.Step()) codes.push_back({row.Text(0), row.Text(1), ""});
  return codes;
}

bool FillDemo(sqlite3* db) {
  // Stored categories mean the demo data is in place; the lists and settings are then left alone
  // too.
  SqlStatement count(db, "SELECT COUNT(*) FROM checkout_categories");
  if (count.Step() && count.Int(0) > 0) return true;
  bool ok = true;
  SqlStatement(db, "INSERT OR IGNORE INTO checkout_settings VALUES(?, ?)")
      .Bind(std::string(kSettingHoldSeconds)).Bind(std::string(kDefaultHoldSeconds)).Run();
  struct ListEntry {
    const char* list;
    const char* code;
    const char* name;
  };
  // The category types, the option codes, and the buyer form's three code lists.
  static const ListEntry kLists[] = {
      {"types", "T1", "全价票"},   {"types", "T2", "优惠票"},   {"types", "T3", "买二赠一"}, {"types", "T4", "团体票"},
      {"options", "O1", "窗口售票"}, {"options", "O2", "电话订票"}, {"options", "O3", "网上预订"},
      {"A", "A1", "身份证"},       {"A", "A2", "护照"},         {"B", "B1", "个人"},         {"B", "B2", "单位"},
      {"C", "C1", "现金"},         {"C", "C2", "刷卡"}};
  // Runs on from the lists into the categories: the 13 list entries take 0 to 12, the first
  // category 13. The readers need the order, not the values.
  int seq = 0;
  for (const ListEntry& e : kLists)
    ok = ok && SqlStatement(db, "INSERT INTO checkout_lists VALUES(?, ?, ?, ?)")
                   .Bind(std::string(e.list)).Bind(std::string(e.code)).Bind(std::string(e.name)).Bind(seq++).Run();
  // Per price-area key: T1 the full price, T2 the same with a discount percent, T3 two paid and
  // one free for the stalls' 乙等 and 丙等 seats (at the unit price elsewhere), and T4 one flat
  // group price for the whole stalls, its lines with the fixed last field.
  SqlStatement insert(db, "INSERT INTO checkout_categories VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // f must have exactly 12 values, because the statement has 13 places and seq takes the first.
  auto add = [&](std::vector<std::string> f) {
    insert.Reset();
    insert.Bind(seq++);
    for (const std::string& v : f) insert.Bind(v);
    ok = ok && insert.Run();
  };
  for (const DemoHall& hall : DemoHalls()) {
    for (const DemoArea& area : hall.areas) {
      for (const DemoCategory& c : area.categories) {
        add({"T1", kFlagOff, c.price, c.key, "0", "1", kFlagOn, kFlagOn, "全价", kNullText, kFlagOn, c.price});
        add({"T2", kFlagOn, c.price, c.key, "0", "1", kFlagOn, kFlagOn, "优惠", kNullText, kFlagOff, c.price});
        // With a price of 180 a bundle costs 360 for three tickets, one free and two paid.
        // Elsewhere the sizes are 0 and 1 and the group price is the unit price, so
        // ComputeAmount's formula comes down to plain pricing.
        bool bundle = c.key == "P3" || c.key == "P4";
        std::string group = bundle ? std::to_string(2 * std::atoi(c.price.c_str())) : c.price;
        add({"T3", kFlagOn, c.price, c.key, bundle ? "1" : "0", bundle ? "2" : "1", kFlagOn, kFlagOn, "套票", "买二赠一",
             kFlagOn, group});
      }
    }
  }
  // One row covers four keys. Its line code is kFlagAlt, for which Order expects kFlagOff as the
  // flag of its lines, and it takes no percent.
  add({"T4", kFlagOff, "300", "P1#P2#P3#P4", "0", "1", kFlagOff, kFlagAlt, "团体", kNullText, kFlagAlt, "300"});
  return ok;
}

// A hold whose expiry equals now is over, which matches the expires > now in the queries. Those
// test the time themselves and do not depend on this having run.
void DropExpired(sqlite3* db, long long now) {
  SqlStatement(db, "DELETE FROM checkout_holds WHERE expires <= ?").Bind(now).Run();
}

std::optional<Hold> HoldOnSeat(sqlite3* db, const std::string& session, const std::string& area, const std::string& seat,
                               long long now) {
  // Finds the operator's own hold as well as another's; the caller tells them apart by op.
  SqlStatement row(db,
                   "SELECT key, operator FROM checkout_holds WHERE session = ? AND area = ? AND seat = ? AND expires > ?");
  row.Bind(session).Bind(area).Bind(seat).Bind(now);
  if (!row.Step()) return std::nullopt;
  Hold hold;
  hold.key = row.Text(0);
  hold.op = row.Text(1);
  return hold;
}

bool TicketOnSeat(sqlite3* db, const std::string& session, const std::string& area, const std::string& seat, long long now) {
  // Reservations are found here and not in sale_seats, so a seat is free only if both this and
  // SoldInSaleTables say no.
  SqlStatement row(db,
                   "SELECT 1 FROM checkout_tickets WHERE session = ? AND area = ? AND seat = ?"
                   " AND (state = ? OR expires > ?)");
  row.Bind(session).Bind(area).Bind(seat).Bind(std::string(kStateSold)).Bind(now);
  return row.Step();
}

bool SoldInSaleTables(sqlite3* db, const std::string& session, const std::string& area, int r, int c) {
  // A seat without a row counts as unsold, like one whose state is kFlagOff.
  SqlStatement row(db, "SELECT 1 FROM sale_seats WHERE session = ? AND area = ? AND row = ? AND col = ? AND state <> ?");
  row.Bind(session).Bind(area).Bind(r).Bind(c).Bind(std::string(kFlagOff));
  return row.Step();
}

std::optional<Hold> FindHold(sqlite3* db, const std::string& key) {
  // Returns a hold whatever its expiry; Order tests the time itself.
  SqlStatement row(db,
                   "SELECT key, operator, session, area, seat, price_area, row, col, mode, expires FROM checkout_holds"
                   " WHERE key = ?");
  row.Bind(key);
  if (!row.Step()) return std::nullopt;
  Hold h;
  h.key = row.Text(0);
  h.op = row.Text(1);
  h.session = row.Text(2);
  h.area = row.Text(3);
  h.seat = row.Text(4);
  h.priceArea = row.Text(5);
  h.row = static_cast<int>(row.Int(6));
  h.column = static_cast<int>(row.Int(7));
  h.mode = row.Text(8);
  h.expires = row.Int(9);
  return h;
}

// now goes into the column made. The key is the table's primary key, so a repeated one makes this
// fail.
bool AddHold(sqlite3* db, const Hold& h, long long now) {
  return SqlStatement(db, "INSERT INTO checkout_holds VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(h.key).Bind(h.op).Bind(h.session).Bind(h.area).Bind(h.seat).Bind(h.priceArea).Bind(h.row).Bind(h.column)
      .Bind(h.mode).Bind(now).Bind(h.expires).Run();
}

// "A01-12-30" of a seat-map area of the hall: the area, row and column of a seat that exists.
const DemoArea* SeatOf(const DemoHall& hall, const std::string& key, int* row, int* column) {
  // Splits at the first two dashes: A01-12-30 is area A01, row 12, column 30. The limit of four
  // digits keeps atoi within range. *row and *column are written before the seat is looked up, so
  // they mean something only with a non-null result.
  size_t first = key.find('-');
  size_t second = first == std::string::npos ? std::string::npos : key.find('-', first + 1);
  if (second == std::string::npos || !Digits(key, first + 1, second - first - 1) || second - first - 1 > 4 ||
      !Digits(key, second + 1, key.size() - second - 1) || key.size() - second - 1 > 4 || key.size() == second + 1)
    return nullptr;
  const DemoArea* area = FindDemoArea(hall, key.substr(0, first));
  if (!area) return nullptr;
  *row = std::atoi(key.c_str() + first + 1);
  *column = std::atoi(key.c_str() + second + 1);
  return HasSeat(*area, *row, *column) ? area : nullptr;
}

// Shows the number from SeatNumberOf and not the column that stands in the seat key, so messages
// and keys can carry different numbers for one seat.
std::string SeatName(const DemoArea& area, int row, int column) {
  return area.name + std::to_string(row) + "排" + std::to_string(SeatNumberOf(area, row, column)) + "号";
}

// ---------------------------------------------------------------------------------------------
// Replies.

std::string CheckoutError(const std::string& text) {
  // Uses the root and error element of CheckoutReply, which sends the element empty on success, so
  // the client has one place to look.
  return std::string(kXmlDeclaration) + "<checkout>" + Element("error", text) + "</checkout>";
}

std::string PairList(const char* element, const char* const (&names)[2], const std::vector<DemoCode>& codes) {
  std::string xml = std::string("<") + element + ">";
  for (const DemoCode& c : codes) xml += std::string("<x") + Attr(names[0], c.code) + Attr(names[1], c.name) + "/>";
  return xml + "</" + element + ">";
}

// Turns a path constant into its element name, a/b into b, so the tags of the reply follow the
// paths. The path must contain a slash, because strrchr returns null without one.
const char* LastPart(const char* path) { return std::strrchr(path, '/') + 1; }

// Header texts, the lists, and every category that covers one of the keys.
std::string CheckoutReply(sqlite3* db, long long now, const std::string& session, const std::set<std::string>& keys,
                          const std::string& holdList, const std::string& assignedList) {
  // holdList and assignedList are finished XML and go in unescaped. A seat checkout fills the
  // first, a quantity checkout the second. The buyer mode sent here is the one ReadOrderBuyers
  // holds the order to.
  std::string xml = std::string(kXmlDeclaration) + "<checkout><error/>";
  xml += Element(LastPart(kCheckoutTimePath), TimeText(now));
  xml += Element(LastPart(kCheckoutHoldPath), Setting(db, kSettingHoldSeconds, kDefaultHoldSeconds));
  xml += Element(LastPart(kCheckoutBuyerModePath), SessionBuyerMode(db, session));
  xml += PairList(LastPart(kCategoryTypeListPath), kCategoryTypeAttrs, ListOf(db, "types"));
  xml += PairList(LastPart(kOptionCodeListPath), kOptionCodeAttrs, ListOf(db, "options"));
  xml += PairList(LastPart(kCodeListAPath), kCodeListAAttrs, ListOf(db, "A"));
  xml += PairList(LastPart(kCodeListBPath), kCodeListBAttrs, ListOf(db, "B"));
  xml += PairList(LastPart(kCodeListCPath), kCodeListCAttrs, ListOf(db, "C"));
  xml += std::string("<") + LastPart(kHoldKeyListPath) + ">" + holdList + "</" + LastPart(kHoldKeyListPath) + ">";
  xml += std::string("<") + LastPart(kCategoryListPath) + ">";
  SqlStatement row(db, "SELECT f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11 FROM checkout_categories ORDER BY seq");
  while (row.Step()) {
    Category c;
    for (int i = 0; i < 12; ++i) c.field[i] = row.Text(i);
    std::vector<std::string> covered = SplitKeys(c.field[3]);
    // Goes through rows and not through keys, so T4 is sent once even when several of its price
    // areas are in the checkout.
    if (std::none_of(covered.begin(), covered.end(), [&](const std::string& k) { return keys.count(k) > 0; })) continue;
    xml += "<c";
    for (int i = 0; i < 12; ++i) xml += Attr(kCategoryAttrNames[i], c.field[i]);
    xml += "/>";
  }
  xml += std::string("</") + LastPart(kCategoryListPath) + ">";
  xml += std::string("<") + LastPart(kAssignedSeatListPath) + ">" + assignedList + "</" + LastPart(kAssignedSeatListPath) + ">";
  return xml + "</checkout>";
}

std::string OrderError(const std::string& text) { return std::string(kOrderErrorOpen) + XmlEscape(text) + kOrderErrorClose; }

// The category the session seat map gave a seat (null: none).
const DemoCategory* CategoryOfSeat(const DemoHall& hall, const MapSeats& seats, int row, int column) {
  // The map gives a seat a category code, which is then searched for in the areas of the whole
  // hall; the first match wins. A code that no area has gives null, like a seat missing from the
  // map.
  auto seat = seats.find({row, column});
  if (seat == seats.end()) return nullptr;
  for (const DemoArea& area : hall.areas)
    for (const DemoCategory& category : area.categories)
      if (category.code == seat->second.category) return &category;
  return nullptr;
}

// One object serves all the handlers and keeps no request data: what has to last from a checkout
// to its order is in the tables. server and db are not owned and must outlive it.
struct Service {
  StandInServer* server;
  TicketDatabase* db;
  std::shared_ptr<SaleData> data;
  std::shared_ptr<MapData> map;

  sqlite3* Db() const { return db->Handle(); }
  CodePage Page() const { return server->GetCodePage(); }
  long long Now() const { return server->Clock().Now(); }

  // An empty name if the cookie belongs to no login.
  std::string Operator(const Request& request) const { return db->SessionLogin(request.sessionCookie).value_or(""); }

  // The seat-map checkout: every seat exists, is free, and is not held by another operator.
  Reply SeatCheckout(const Request& request) {
    // Checks the whole request before it writes a hold, so a refusal at the last seat leaves none
    // behind for the first.
    sqlite3* sql = Db();
    long long now = Now();
    DropExpired(sql, now);
    std::string op = Operator(request);
    std::string session = FormValue(request, kFormSession);
    std::optional<DemoSession> found = data->FindSession(session);
    const DemoHall* hall = found ? FindDemoHall(found->hallKey) : nullptr;
    if (!hall) return TextReply(CheckoutError(kMsgNoSession));
    std::string mode = FormValue(request, kFormMode);
    std::vector<std::string> seats = ListValue(request, kFormSeats, kListSep, Page());
    std::vector<std::string> keys = ListValue(request, kFormPriceKeys, kListSep, Page());
    std::vector<std::string> counts = ListValue(request, kFormCounts, kListSep, Page());
    // The stated total is compared as text with the number of seats: 3 matches, 03 does not. Keys
    // and counts are parallel lists and must have the same length before they are paired below.
    if ((mode != kFlagOn && mode != kFlagAlt) || seats.empty() || keys.size() != counts.size() ||
        FormValue(request, kFormTotal) != std::to_string(seats.size()))
      return TextReply(CheckoutError(kMsgIncomplete));
    if (seats.size() > kMaxTickets) return TextReply(CheckoutError(kMsgTooMany));
    std::map<std::string, long> told;
    // Counts for a key that is sent twice are added up. actual is counted from the seats
    // themselves, and the two maps must be equal in the end.
    for (size_t i = 0; i < keys.size(); ++i) told[keys[i]] += std::atol(counts[i].c_str());
    std::map<std::string, long> actual;
    std::vector<Hold> holds;
    std::set<std::string> seen;
    std::map<std::string, MapSeats> categories;  // per area, as the session seat map left them
    for (const std::string& seat : seats) {
      Hold h;
      const DemoArea* area = SeatOf(*hall, seat, &h.row, &h.column);
      // A seat named twice gets the same answer as one that does not exist, since two holds on it
      // could not both become tickets.
      if (!area || !seen.insert(seat).second) return TextReply(CheckoutError(Printf(kMsgNoSeatFormat, seat.c_str())));
      std::string name = SeatName(*area, h.row, h.column);
      if (SoldInSaleTables(sql, session, area->key, h.row, h.column) || TicketOnSeat(sql, session, area->key, seat, now))
        return TextReply(CheckoutError(Printf(kMsgSoldFormat, name.c_str())));
      std::optional<Hold> other = HoldOnSeat(sql, session, area->key, seat, now);
      // The operator's own hold is let through, so a checkout can be repeated; the old hold is
      // replaced when the new one is written.
      if (other && other->op != op) return TextReply(CheckoutError(Printf(kMsgHeldFormat, name.c_str())));
      h.op = op;
      h.session = session;
      h.area = area->key;
      h.seat = seat;
      auto known = categories.find(area->key);
      // The map is read once per area and then reused for its other seats.
      if (known == categories.end()) known = categories.emplace(area->key, map->Seats(session, *area)).first;
      const DemoCategory* category = CategoryOfSeat(*hall, known->second, h.row, h.column);
      h.priceArea = category ? category->key : std::string();
      h.mode = mode;
      ++actual[h.priceArea];
      holds.push_back(h);
    }
    // If the client counted two seats in P1 and one in P2 while the map now puts the last one in
    // P3, it is working with an outdated map and has to reload it.
    if (actual != told) return TextReply(CheckoutError(kMsgKeysDiffer));
    // One expiry for the whole checkout. At time 1000 with a setting of 300 it is 1300, and 1299
    // is the last second in which the holds count.
    long long expires = now + std::atoll(Setting(sql, kSettingHoldSeconds, kDefaultHoldSeconds).c_str());
    std::string holdList;
    std::set<std::string> priceAreas;
    // Holds are written together or not at all, so the reply's key list matches what is stored.
    sqlite3_exec(sql, "BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    for (Hold& h : holds) {
      // The operator's own earlier hold of the seat gives way to this one.
      SqlStatement(sql, "DELETE FROM checkout_holds WHERE session = ? AND area = ? AND seat = ?")
          .Bind(h.session).Bind(h.area).Bind(h.seat).Run();
      h.key = "H" + std::to_string(NextNumber(sql, "hold"));
      h.expires = expires;
      ok = ok && AddHold(sql, h, now);
      holdList += std::string("<h") + Attr(kHoldKeyAttr, h.key) + "/>";
      priceAreas.insert(h.priceArea);
    }
    sqlite3_exec(sql, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (!ok) return TextReply(CheckoutError(kMsgIncomplete));
    return TextReply(CheckoutReply(sql, now, session, priceAreas, holdList, ""));
  }

  // The quantity checkout: the asked tickets of each category within what is left, each given
  // the lowest free number.
  Reply QuantityCheckout(const Request& request) {
    // The client names amounts and the server picks the places, which is why the reply lists the
    // assigned seats with their hold keys. As with seats, the checks come before the writes.
    sqlite3* sql = Db();
    long long now = Now();
    DropExpired(sql, now);
    std::string op = Operator(request);
    std::string session = FormValue(request, kFormSession);
    std::optional<DemoSession> found = data->FindSession(session);
    const DemoHall* hall = found ? FindDemoHall(found->hallKey) : nullptr;
    if (!hall) return TextReply(CheckoutError(kMsgNoSession));
    const DemoArea* area = FindDemoArea(*hall, FormValue(request, kFormArea));
    // kFlagOn as kind marks an area sold by its seat map.
    if (!area || area->kind == kFlagOn) return TextReply(CheckoutError(kMsgNotQuantity));
    std::string mode = FormValue(request, kFormMode);
    if (mode != kFlagOn && mode != kFlagAlt) return TextReply(CheckoutError(kMsgIncomplete));
    // Each piece is key:quantity, both encoded on their own.
    std::vector<std::pair<const DemoCategory*, long>> wanted;
    long total = 0;
    for (const std::string& piece : RawPieces(RawValue(request.body, kFormQuantities), kPieceSep[0])) {
      std::vector<std::string> parts = SplitRaw(piece, kQuantityJoin[0], Page());
      // A quantity has one to four digits, so atol cannot overflow. A 0 is accepted as long as the
      // total is above 0.
      if (parts.size() != 2 || parts[1].empty() || parts[1].size() > 4 || !Digits(parts[1], 0, parts[1].size()))
        return TextReply(CheckoutError(kMsgIncomplete));
      const DemoCategory* category = nullptr;
      for (const DemoCategory& c : area->categories)
        if (c.key == parts[0]) category = &c;
      if (!category) return TextReply(CheckoutError(Printf(kMsgNoPriceAreaFormat, parts[0].c_str())));
      long n = std::atol(parts[1].c_str());
      wanted.emplace_back(category, n);
      total += n;
    }
    if (wanted.empty() || total <= 0 || FormValue(request, kFormItemCount) != std::to_string(total))
      return TextReply(CheckoutError(kMsgIncomplete));
    if (static_cast<size_t>(total) > kMaxTickets) return TextReply(CheckoutError(kMsgTooMany));
    for (const auto& [category, n] : wanted) {
      // Counts the stock less live holds and reservations, so tickets another operator has in hand
      // are not offered again.
      int left = QuantityLeft(sql, session, area->key, category->key, map->Available(session, *area, category->key), now);
      if (n > left) return TextReply(CheckoutError(Printf(kMsgNotEnoughFormat, category->name.c_str(), left)));
    }
    long long expires = now + std::atoll(Setting(sql, kSettingHoldSeconds, kDefaultHoldSeconds).c_str());
    std::string assigned;
    std::set<std::string> priceAreas;
    sqlite3_exec(sql, "BEGIN", nullptr, nullptr, nullptr);
    bool ok = true;
    for (const auto& [category, n] : wanted) {
      // Kept across the tickets of one category, so the search continues where it stopped: with
      // places 1 and 2 taken, the first ticket gets 3 and the next search begins at 4.
      int number = 0;
      for (long i = 0; i < n && ok; ++i) {
        std::string seat;
        // Ends at the first place with neither a hold nor a ticket on it, or one past
        // category->available if there is none. The test before AddHold catches that number, and
        // the checkout is rolled back.
        do {
          seat = area->key + "-" + category->key + "-" + std::to_string(++number);
        } while (number <= category->available &&
                 (HoldOnSeat(sql, session, area->key, seat, now) || TicketOnSeat(sql, session, area->key, seat, now)));
        Hold h;
        // The mark and the area are part of the stored key, so Release has to restore the mark
        // before it can find the hold.
        h.key = "Q" + std::to_string(NextNumber(sql, "hold")) + kQuantityKeyMark + area->key;
        h.op = op;
        h.session = session;
        h.area = area->key;
        h.seat = seat;
        h.priceArea = category->key;
        h.column = number;
        h.mode = mode;
        h.expires = expires;
        ok = ok && number <= category->available && AddHold(sql, h, now);
        assigned += std::string("<s") + Attr(kAssignedSeatAttr, seat) + Attr(kAssignedValueAttr, category->key) +
                    Attr(kHoldKeyAttr, h.key) + "/>";
      }
      priceAreas.insert(category->key);
    }
    sqlite3_exec(sql, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (!ok) return TextReply(CheckoutError(kMsgIncomplete));
    return TextReply(CheckoutReply(sql, now, session, priceAreas, "", assigned));
  }

  // The order: the operator's unexpired holds cover exactly the ordered seats, every price and
  // the amount are the server's own, the amount is within the limits and a reservation's expiry
  // within the reservation days.
  Reply Order(const Request& request, bool quantity) {
    // The refusals come before BEGIN, so they change nothing beyond the expired holds dropped
    // here. quantity tells which of the two order paths was called.
    sqlite3* sql = Db();
    long long now = Now();
    DropExpired(sql, now);
    std::string op = Operator(request);
    std::string session = FormValue(request, kFormSession);
    std::optional<DemoSession> found = data->FindSession(session);
    const DemoHall* hall = found ? FindDemoHall(found->hallKey) : nullptr;
    if (!hall) return TextReply(OrderError(kMsgNoSession), kTextReplyType);
    std::string kind = FormValue(request, kFormOrderKind);
    std::vector<std::vector<std::string>> lines;
    // Records and fields are separated while still encoded, so an encoded separator inside a field
    // does not break the line apart.
    for (const std::string& line : RawPieces(RawValue(request.body, kFormOrderItems), kRecordSep[0]))
      lines.push_back(SplitRaw(line, kFieldSep[0], Page()));
    std::vector<std::string> summary = ListValue(request, kFormOrderSummary, kFieldSep, Page());
    std::vector<std::string> holdKeys = ListValue(request, kFormHoldKeys, kRecordSep, Page());
    // The field counts are settled here because the code below indexes line[0] to line[3] and
    // summary up to 11 without asking again.
    if ((kind != kOrderKindPrint && kind != kOrderKindReserve) || summary.size() != kSummaryFieldCount || lines.empty() ||
        std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.size() != kLineFieldCount; }))
      return TextReply(OrderError(kMsgIncomplete), kTextReplyType);
    if (lines.size() > kMaxTickets) return TextReply(OrderError(kMsgTooMany), kTextReplyType);
    // A hold keeps the mode of its checkout, so one made for printing cannot be used for a
    // reservation, nor the other way round.
    std::string wantMode = kind == kOrderKindPrint ? kFlagOn : kFlagAlt;
    // The holds: the operator's own, unexpired, of this session, each seat once, in one area.
    std::map<std::string, Hold> bySeat;
    // The quantity path names its area in the form. The seat path leaves this empty and takes the
    // area of the first hold, with which the others must agree.
    std::string areaKey = quantity ? FormValue(request, kFormArea) : std::string();
    for (const std::string& key : holdKeys) {
      std::optional<Hold> h = FindHold(sql, key);
      if (!h || h->op != op || h->session != session || h->expires <= now || h->mode != wantMode)
        return TextReply(OrderError(kMsgHoldsGone), kTextReplyType);
      if (areaKey.empty()) areaKey = h->area;
      if (h->area != areaKey || !bySeat.emplace(h->seat, *h).second) return TextReply(OrderError(kMsgHoldsDiffer), kTextReplyType);
    }
    const DemoArea* area = FindDemoArea(*hall, areaKey);
    // Refuses a seat-map area on the quantity path and a quantity area on the seat path.
    if (!area || (area->kind == kFlagOn) == quantity) return TextReply(OrderError(kMsgHoldsDiffer), kTextReplyType);
    std::set<std::string> ordered;
    std::vector<std::string> priceAreas;
    for (const auto& line : lines) {
      // A line needs a hold on its seat with the same price area, and no seat may come twice. The
      // size test after the loop covers the other direction: three holds with two lines are
      // refused.
      auto it = bySeat.find(line[0]);
      if (it == bySeat.end() || !ordered.insert(line[0]).second || line[1] != it->second.priceArea)
        return TextReply(OrderError(kMsgHoldsDiffer), kTextReplyType);
      priceAreas.push_back(line[1]);
    }
    if (ordered.size() != bySeat.size()) return TextReply(OrderError(kMsgHoldsDiffer), kTextReplyType);
    // The prices as the server computes them.
    Categories categories = LoadCategories(sql);
    const std::string& type = summary[0];
    auto typeRecord = categories.byType.find(type);
    std::string percent = summary[1];
    // A type whose field 1 is not kFlagOn must come without a percent and is priced at the
    // default. An unknown type without a percent gets past this point and is refused below for
    // want of a price.
    if (typeRecord != categories.byType.end() && typeRecord->second.field[1] == kFlagOn) {
      if (percent.empty()) percent = kDefaultPercent;
      if (!ValidPercent(percent)) return TextReply(OrderError(kMsgBadPercent), kTextReplyType);
    } else {
      if (!percent.empty()) return TextReply(OrderError(kMsgBadPercent), kTextReplyType);
      percent = kDefaultPercent;
    }
    double amount = 0;
    std::vector<PricedItem> priced;
    // Looks for a missing price here in order to name the seat. After this loop ComputeAmount
    // finds a category for each key, and the Find for lineCode is not null.
    for (size_t i = 0; i < priceAreas.size(); ++i) {
      if (!categories.Find(type, priceAreas[i]))
        return TextReply(OrderError(Printf(kMsgNoPriceFormat, type.c_str(), lines[i][0].c_str())), kTextReplyType);
    }
    ComputeAmount(categories, type, percent, priceAreas, &amount, &priced);
    // Taken from the first line and applied to the whole order.
    std::string lineCode = categories.Find(type, priceAreas.front())->field[7];
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string flag = lineCode == kFlagAlt ? std::string(kFlagOff) : priced[i].flag;
      // Both sides are compared as text, so an equal number printed in another way is refused too.
      if (lines[i][2] != priced[i].price || lines[i][3] != flag)
        return TextReply(OrderError(Printf(kMsgPriceDiffersFormat, lines[i][0].c_str())), kTextReplyType);
    }
    std::string amountText = AmountText(amount);
    // summary[3] is the number of tickets and summary[4] the amount after the percent.
    if (summary[3] != std::to_string(lines.size()) || summary[4] != amountText)
      return TextReply(OrderError(Printf(kMsgAmountDiffersFormat, summary[4].c_str(), amountText.c_str())), kTextReplyType);
    // The lower of the two limits decides, and an amount equal to it passes.
    int limit = std::min(std::atoi(kDemoAmountLimitA), std::atoi(kDemoAmountLimitB));
    if (amount > limit) return TextReply(OrderError(Printf(kMsgOverLimitFormat, limit)), kTextReplyType);
    // Stays 0 for a printed order, whose sold tickets are not judged by their expiry.
    long long expiry = 0;
    if (kind == kOrderKindReserve) {
      // The expiry must lie after now and at most kMaxReserveDays times 86400 seconds ahead. The
      // summary carries it twice, and both copies must be the same text.
      if (!ParseTimeText(summary[7], &expiry) || summary[11] != summary[7] || expiry <= now ||
          expiry > now + kMaxReserveDays * kDaySeconds)
        return TextReply(OrderError(kMsgBadExpiry), kTextReplyType);
    }
    // The buyers: the reservation's, or the named buyers the session asks for.
    std::vector<OrderBuyer> buyers;
    // Done before BEGIN, so refused buyers need no rollback. Any text that comes back is the
    // refusal shown to the user.
    std::string refusal = ReadOrderBuyers(sql, session, kind == kOrderKindReserve, FormValue(request, kFormBuyer),
                                          FormValue(request, kFormBuyerList), lines.size(), &buyers);
    if (!refusal.empty()) return TextReply(OrderError(refusal), kTextReplyType);
    // Stored with its tickets and buyers; the seats sold, or reserved until the expiry.
    sqlite3_exec(sql, "BEGIN", nullptr, nullptr, nullptr);
    // Pads to at least six digits: number 42 gives D000042, with the tickets D000042-1, D000042-2
    // and so on. The number is drawn inside the transaction, so a failed order does not use it up.
    std::string id = Printf("D%06lld", NextNumber(sql, "order"));
    bool ok = SqlStatement(sql, "INSERT INTO checkout_orders VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .Bind(id).Bind(op).Bind(session).Bind(area->key).Bind(kind).Bind(type).Bind(percent).Bind(amountText)
                  .Bind(summary[6]).Bind(kind == kOrderKindReserve ? summary[7] : std::string())
                  .Bind(FormValue(request, kFormBuyer)).Bind(FormValue(request, kFormBuyerList)).Bind(now).Run();
    std::string keys;
    for (size_t i = 0; i < lines.size() && ok; ++i) {
      // The entry exists, as the check of the lines has found it.
      const Hold& h = bySeat[lines[i][0]];
      std::string ticket = id + "-" + std::to_string(i + 1);
      // The ticket takes over from the hold in one transaction. If the hold stayed, QuantityLeft
      // would count a reserved place twice.
      ok = SqlStatement(sql, "INSERT INTO checkout_tickets VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
               .Bind(ticket).Bind(id).Bind(static_cast<int>(i + 1)).Bind(session).Bind(area->key).Bind(h.seat)
               .Bind(h.priceArea).Bind(h.row).Bind(h.column).Bind(type).Bind(lines[i][2]).Bind(priced[i].flag).Bind(h.key)
               .Bind(std::string(kind == kOrderKindPrint ? kStateSold : kStateReserved)).Bind(expiry)
               .Run() &&
           SqlStatement(sql, "DELETE FROM checkout_holds WHERE key = ?").Bind(h.key).Run();
      // Marks the seat in the sale tables, where SeatCheckout looks as well. Reservations are left
      // out because they lapse with time and a row here would not.
      if (ok && kind == kOrderKindPrint && !quantity)
        ok = SqlStatement(sql, "INSERT OR REPLACE INTO sale_seats VALUES(?, ?, ?, ?, ?)")
                 .Bind(session).Bind(area->key).Bind(h.row).Bind(h.column).Bind(std::string(kFlagOn)).Run();
      keys += kOrderItemOpen + XmlEscape(ticket) + kOrderItemClose;
    }
    if (ok) {
      // One buyer per ticket goes with its ticket's seat; one buyer for the order with none.
      std::vector<std::string> seats;
      if (buyers.size() == lines.size())
        for (const auto& line : lines) seats.push_back(bySeat[line[0]].seat);
      ok = StoreOrderBuyers(sql, id, seats, buyers);
    }
    // Sold tickets of an area sold by quantity leave its stock; reserved ones are counted while
    // they last.
    if (ok && quantity && kind == kOrderKindPrint) {
      // Counted per price area first, so the stock is lowered in one step for each. This is part
      // of the transaction: if the stock cannot be taken, tickets and order go back too.
      std::map<std::string, int> taken;
      for (const auto& line : lines) ++taken[line[1]];
      for (const auto& [key, n] : taken) ok = ok && map->TakeQuantity(session, *area, key, n);
    }
    sqlite3_exec(sql, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (!ok) return TextReply(OrderError(kMsgIncomplete), kTextReplyType);
    std::string reply = std::string(kMessageOpenTag) + "订单 " + id + " 保存成功" + kMessageCloseTag + keys + kOrderLimitAOpen +
                        kDemoAmountLimitA + kOrderLimitAClose + kOrderLimitBOpen + kDemoAmountLimitB + kOrderLimitBClose;
    if (quantity) {
      // One document: the order's pieces inside the legend's root, so the client loads the
      // legend from the same body.
      std::string legend = QuantityLegendReply(*area, [&](const DemoCategory& c) {
        // Asked after the commit, so the legend shows what is left without this order's tickets.
        return QuantityLeft(sql, session, area->key, c.key, map->Available(session, *area, c.key), now);
      });
      const std::string root = "<reply>";
      size_t at = legend.find(root);
      if (at != std::string::npos) legend.insert(at + root.size(), reply);
      reply = legend;
    } else {
      // Joins the seats sold in the sale tables with those held or ticketed here, this order's
      // included, so a new reservation shows as taken at once. The lambda below shares ownership
      // of the set, and copying it does not copy the seats.
      auto taken = std::make_shared<std::set<std::pair<int, int>>>(data->SoldSeats(session, area->key));
      for (const auto& seat : CheckoutTakenSeats(sql, session, area->key, now)) taken->insert(seat);
      MapSeats seats = map->Seats(session, *area);
      reply += CellDocument(*area, [taken](int r, int c) { return taken->count({r, c}) > 0; }, true,
                            [&](int r, int c) { return CategoryOfSeat(*hall, seats, r, c); });
    }
    return TextReply(reply, kTextReplyType);
  }

  // Drops the operator's holds named by key, and those of the named seats.
  Reply Release(const Request& request, bool quantity) {
    // Each delete asks for the operator and the session too, so holds of others stay. A key that
    // matches nothing is no error; it just adds nothing to the number in the reply.
    sqlite3* sql = Db();
    std::string op = Operator(request);
    std::string session = FormValue(request, kFormSession);
    std::vector<std::string> seats = ListValue(request, kFormSeats, kListSep, Page());
    std::vector<std::string> keys = ListValue(request, kFormHoldKeys, kListSep, Page());
    int dropped = 0;
    for (std::string key : keys) {
      if (quantity) {
        // Quantity hold keys come with number signs.
        if (key.find(kQuantityKeyMark) != std::string::npos) continue;
        // Puts the stored mark back where the client sent its substitute. key is a copy, so the
        // request's list is not changed.
        std::replace(key.begin(), key.end(), kQuantityKeyMarkSent, kQuantityKeyMark);
      }
      SqlStatement(sql, "DELETE FROM checkout_holds WHERE key = ? AND operator = ? AND session = ?")
          .Bind(key).Bind(op).Bind(session).Run();
      // Gives the rows of the delete just made, so it is read before the next statement. A hold
      // dropped by its key is gone when its seat comes up below and is not counted twice.
      dropped += sqlite3_changes(sql);
    }
    // A quantity area's seats are the server's numbering: only its hold keys name what was held.
    for (const std::string& seat : seats) {
      if (seat.empty() || quantity) continue;
      SqlStatement(sql, "DELETE FROM checkout_holds WHERE seat = ? AND operator = ? AND session = ?")
          .Bind(seat).Bind(op).Bind(session).Run();
      dropped += sqlite3_changes(sql);
    }
    return TextReply(std::string(kMessageOpenTag) + std::to_string(dropped) + " " + kMsgReleased + kMessageCloseTag,
                     kTextReplyType);
  }

  // The holds and tickets of one seat.
  Reply SeatDetail(const Request& request) {
    // Not limited to the asking operator, so it also shows who else has the seat. An unknown
    // session or seat gives an empty list.
    sqlite3* sql = Db();
    long long now = Now();
    std::string session = FormValue(request, kFormSession);
    std::string seat = FormValue(request, kFormSeat);
    std::string xml = std::string(kXmlDeclaration) + "<" + (kSeatDetailListPath + 1) + ">";
    // The six values are state, key, operator, time made, price and expiry, and their order has to
    // match kSeatDetailAttrNames. A hold has no price and leaves that one empty.
    auto row = [&](const std::string (&values)[6]) {
      xml += "<d";
      for (int i = 0; i < 6; ++i) xml += Attr(kSeatDetailAttrNames[i], values[i]);
      xml += "/>";
    };
    SqlStatement holds(sql, "SELECT key, operator, made, expires FROM checkout_holds WHERE session = ? AND seat = ?"
                            " AND expires > ? ORDER BY made");
    holds.Bind(session).Bind(seat).Bind(now);
    while (holds.Step()) row({kDetailHold, holds.Text(0), holds.Text(1), TimeText(holds.Int(2)), "", TimeText(holds.Int(3))});
    // Unlike the holds, tickets are not filtered by expiry, so a lapsed reservation is still
    // listed. The operator and the time made come from the order.
    SqlStatement tickets(sql,
                         "SELECT t.key, o.operator, o.made, t.price, t.state, t.expires FROM checkout_tickets t"
                         " JOIN checkout_orders o ON o.id = t.order_id WHERE t.session = ? AND t.seat = ? ORDER BY o.made, t.seq");
    tickets.Bind(session).Bind(seat);
    while (tickets.Step()) {
      // A sold ticket is stored with expiry 0, which would print as a meaningless date, so its
      // field is left empty.
      bool sold = tickets.Text(4) == kStateSold;
      row({sold ? kDetailSold : kDetailReserved, tickets.Text(0), tickets.Text(1), TimeText(tickets.Int(2)), tickets.Text(3),
           sold ? std::string() : TimeText(tickets.Int(5))});
    }
    return TextReply(xml + "</" + (kSeatDetailListPath + 1) + ">");
  }
};

}  // namespace

std::set<std::pair<int, int>> CheckoutTakenSeats(sqlite3* db, const std::string& session, const std::string& area,
                                                 long long now) {
  // Follows the same time rule as HoldOnSeat and TicketOnSeat but for a whole area at once. The
  // set folds a seat with several rows into one entry.
  std::set<std::pair<int, int>> taken;
  SqlStatement holds(db, "SELECT row, col FROM checkout_holds WHERE session = ? AND area = ? AND expires > ?");
  holds.Bind(session).Bind(area).Bind(now);
  while (holds.Step()) taken.insert({static_cast<int>(holds.Int(0)), static_cast<int>(holds.Int(1))});
  SqlStatement tickets(db,
                       "SELECT row, col FROM checkout_tickets WHERE session = ? AND area = ? AND (state = ? OR expires > ?)");
  tickets.Bind(session).Bind(area).Bind(std::string(kStateSold)).Bind(now);
  while (tickets.Step()) taken.insert({static_cast<int>(tickets.Int(0)), static_cast<int>(tickets.Int(1))});
  return taken;
}

int QuantityLeft(sqlite3* db, const std::string& session, const std::string& area, const std::string& priceArea,
                 int available, long long now) {
  // A stock of 50 with 3 live holds and 4 live reservations leaves 43. Places come back by
  // themselves when a hold or reservation expires, because nothing was taken from the stock for
  // them.
  SqlStatement holds(db,
                     "SELECT COUNT(*) FROM checkout_holds WHERE session = ? AND area = ? AND price_area = ? AND expires > ?");
  holds.Bind(session).Bind(area).Bind(priceArea).Bind(now);
  long long used = holds.Step() ? holds.Int(0) : 0;
  // Sold tickets have left the stock already.
  SqlStatement tickets(db,
                       "SELECT COUNT(*) FROM checkout_tickets WHERE session = ? AND area = ? AND price_area = ?"
                       " AND state = ? AND expires > ?");
  tickets.Bind(session).Bind(area).Bind(priceArea).Bind(std::string(kStateReserved)).Bind(now);
  used += tickets.Step() ? tickets.Int(0) : 0;
  // Held at 0, so a stock smaller than what is promised does not show as a negative number in the
  // refusal or the legend.
  return std::max(0, available - static_cast<int>(used));
}

// Builds the service at once but leaves its tables to the AfterOpen step, which needs the open
// database. The handlers share ownership of the service, so it lives as long as one of them does;
// the server itself must outlive them.
void AddCheckoutService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  auto service = std::make_shared<Service>(Service{&server, db, std::make_shared<SaleData>(*db), std::make_shared<MapData>(*db)});
  server.AfterOpen([service](TicketDatabase& database, std::string* error) {
    // The sale and map data are prepared before the checkout tables. If one of them fails, the
    // rest is skipped and *error is left as that step set it.
    if (!service->data->Prepare(SaleData::Today(), error) || !service->map->Prepare(error)) return false;
    if (sqlite3_exec(database.Handle(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK || !FillDemo(database.Handle())) {
      if (error) *error = "cannot make the checkout tables";
      return false;
    }
    return true;
  });
  // Puts the handlers below behind the same wrapper as the person search, which asks for a login's
  // session cookie.
  auto guarded = [db](Handler handler) { return Guarded(db, std::move(handler)); };
  server.Handle(kCheckoutSeatPath, guarded([service](const Request& r) { return service->SeatCheckout(r); }));
  server.Handle(kCheckoutQuantityPath, guarded([service](const Request& r) { return service->QuantityCheckout(r); }));
  // Order and Release each serve two paths; the flag tells them whether the area is sold by seat
  // or by quantity.
  server.Handle(kOrderPathSeats, guarded([service](const Request& r) { return service->Order(r, false); }));
  server.Handle(kOrderPathQuantity, guarded([service](const Request& r) { return service->Order(r, true); }));
  server.Handle(kReleasePathSeats, guarded([service](const Request& r) { return service->Release(r, false); }));
  server.Handle(kReleasePathQuantity, guarded([service](const Request& r) { return service->Release(r, true); }));
  server.Handle(kSeatDetailPath, guarded([service](const Request& r) { return service->SeatDetail(r); }));
}

}  // namespace standin
