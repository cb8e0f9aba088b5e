/*
 * Keeps the demo persons behind the person search and turns the buyer texts of an order into
 * checked OrderBuyer records. At start the tables are made and, if there are no persons yet,
 * filled together with the sessions' buyer modes. A search counts its matches and returns one page
 * of them as XML. For an order, ReadOrderBuyers splits the client's text, reads a buyer with the
 * reader for its form and lets FaultOf check it; an empty message means accepted. StoreOrderBuyers
 * then writes the result inside the caller's transaction.
 */
#include "BuyerService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "BuyerProtocol.h"
#include "FormBody.h"
#include "ServiceReplies.h"
#include "SqlStatement.h"
#include "StandInTexts.h"

namespace standin {
namespace {

// IF NOT EXISTS lets this run at each start without touching stored rows. SQLite hands out
// buyer_persons.seq, so persons keep the order they were inserted in, which is the order the
// search pages by.
const char kPersonSchema[] =
    "CREATE TABLE IF NOT EXISTS buyer_persons(seq INTEGER PRIMARY KEY, name TEXT, citizen TEXT, cardno TEXT,"
    " mobile TEXT, isnew TEXT, addr TEXT, doctype TEXT, idno TEXT, btype TEXT, gender TEXT, email TEXT,"
    " level TEXT, since TEXT, note TEXT);"
    "CREATE TABLE IF NOT EXISTS buyer_session_modes(session TEXT PRIMARY KEY, mode TEXT);"
    "CREATE TABLE IF NOT EXISTS order_buyers(order_id TEXT, seq INTEGER, seat TEXT, isnew TEXT, name TEXT,"
    " citizen TEXT, cardno TEXT, mobile TEXT, doctype TEXT, idno TEXT, btype TEXT, addr TEXT,"
    " PRIMARY KEY(order_id, seq));";

// The sessions whose orders take buyers; every other session takes none.
const std::pair<const char*, const char*> kSessionModes[] = {{"SES-1002", kFlagOn}, {"SES-2002", kFlagOff}};

// Why an order's buyers are refused.
constexpr char kMsgBuyersMalformed[] = "购票人信息格式不正确，订单未提交。";
constexpr char kMsgBuyerCountFormat[] = "本场次需要 %d 位购票人，收到 %d 位，订单未提交。";
// Takes the buyer's number, counted from 1, and one of the field names below, as FaultOf returns
// it.
constexpr char kMsgBuyerFieldFormat[] = "第 %d 位购票人的%s不正确，订单未提交。";
constexpr char kMsgBuyerDuplicateFormat[] = "证件号码 %s 重复，每位购票人的证件号码不能相同。";
constexpr char kMsgNoBuyerWanted[] = "本场次出票不登记购票人，订单未提交。";
constexpr char kFieldName[] = "姓名";
constexpr char kFieldIdentity[] = "证件号码";
constexpr char kFieldPhone[] = "手机号码";
constexpr char kFieldNumber[] = "卡号";
constexpr char kFieldAddress[] = "联系地址";


// The columns in the order of kBuyerAttrNames.
const char kPersonColumns[] =
    "name, citizen, cardno, mobile, isnew, addr, doctype, idno, btype, gender, email, level, since, note";
// The four filters, each matched as typed anywhere in its column; an empty one matches everyone.
const char kPersonFilter[] =
    " WHERE (?1 = '' OR instr(name, ?1) > 0) AND (?2 = '' OR instr(idno, ?2) > 0)"
    " AND (?3 = '' OR instr(cardno, ?3) > 0) AND (?4 = '' OR instr(mobile, ?4) > 0)";
// A page beyond this is past every page the table can have.
constexpr long long kLastPage = 1000000;

// The last two entries are the foreign persons. MakeDemoPersons decides that by position, so a new
// name for anyone else belongs before them.
const char* const kNames[] = {"张伟",   "王芳",   "李娜",   "刘洋",   "陈静",   "杨磊",   "赵敏",   "黄晓明", "周杰",
                              "吴霞",   "徐丽",   "孙强",   "胡军",   "朱琳",   "高峰",   "林小红", "何平",   "郭涛",
                              "马超",   "罗静怡", "梁晨",   "宋佳",   "郑浩",   "谢婷",   "韩雪",   "唐亮",   "冯凯",
                              "王建国", "约翰·史密斯", "玛丽亚·加西亚"};
const char* const kStreets[] = {"北京市东城区东四北大街", "北京市西城区西单北大街", "北京市朝阳区建国路",
                                "北京市海淀区中关村大街", "北京市丰台区丰台路"};
const char* const kLevels[] = {"普通", "银卡", "金卡"};

// An identity number: region, birth date, sequence and the ISO 7064 check character.
std::string IdentityNumber(const char* region, int year, int month, int day, int sequence) {
  char text[20];
  std::snprintf(text, sizeof text, "%s%04d%02d%02d%03d", region, year, month, day, sequence % 1000);
  static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  // The weighted digits are summed and the remainder by 11 picks the check character. The first
  // demo person's digits sum to 94; 94 % 11 is 6, and the character at index 6 is '6'. A remainder
  // of 2 gives the X.
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (text[i] - '0') * kWeights[i];
  return std::string(text, 17) + "10X98765432"[sum % 11];
}

// Derives the persons from the index alone, so each run gives the same 30. Days stay within 1 to
// 28, which makes them valid in whatever month they meet.
std::vector<DemoPerson> MakeDemoPersons() {
  std::vector<DemoPerson> persons;
  int count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  for (int i = 0; i < count; ++i) {
    bool foreign = i >= count - 2;
    // Its last digit is the 17th digit of the identity number, whose parity stands for the gender.
    // value[9] uses the same parity, so the two agree: i = 1 gives 107, odd, and 男.
    int sequence = 100 + i * 7;
    char mobile[16], card[24], since[16], email[40];
    std::snprintf(mobile, sizeof mobile, "1%d%08d", i % 2 ? 39 : 38, 10002000 + i * 7919);
    std::snprintf(card, sizeof card, "62258800%08d", 1017 + i * 131);
    std::snprintf(since, sizeof since, "20%02d-%02d-%02d", 18 + i % 7, 1 + i % 12, 1 + (i * 5) % 28);
    std::snprintf(email, sizeof email, "guest%02d@example.cn", i + 1);
    DemoPerson p;
    p.value[0] = kNames[i];
    p.value[1] = foreign ? kBuyerCodeB : kBuyerCodeA;
    p.value[2] = card;
    p.value[3] = mobile;
    p.value[4] = kFlagOff;  // a stored person, not a new one
    p.value[5] = std::string(kStreets[i % 5]) + std::to_string(10 + i * 3) + "号";
    p.value[6] = foreign ? "A2" : "A1";
    p.value[7] = foreign ? "P" + std::to_string(60012300 + i) : IdentityNumber(i % 2 ? "110102" : "110101", 1960 + (i * 7) % 40,
                                                                             1 + i % 12, 1 + (i * 3) % 28, sequence);
    p.value[8] = i % 5 == 4 ? "B2" : "B1";
    p.value[9] = sequence % 2 ? "男" : "女";
    p.value[10] = email;
    p.value[11] = kLevels[i % 3];
    p.value[12] = since;
    p.value[13] = i % 4 == 0 ? "常购戏剧票" : "";
    persons.push_back(p);
  }
  return persons;
}

// Persons and modes are written in one transaction, so finding persons in the table is enough to
// know that the modes were stored too. After a failure both are rolled back and the next start
// tries again.
bool PreparePersons(sqlite3* db, std::string* error) {
  if (sqlite3_exec(db, kPersonSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    if (error) *error = "cannot make the persons' table";
    return false;
  }
  SqlStatement count(db, "SELECT COUNT(*) FROM buyer_persons");
  if (count.Step() && count.Int(0) > 0) return true;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  bool ok = true;
  SqlStatement insert(db, (std::string("INSERT INTO buyer_persons(") + kPersonColumns +
                           ") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").c_str());
  for (const DemoPerson& p : DemoPersons()) {
    insert.Reset();
    for (const std::string& v : p.value) insert.Bind(v);
    ok = ok && insert.Run();
  }
  for (const auto& [session, mode] : kSessionModes)
    ok = ok && SqlStatement(db, "INSERT OR IGNORE INTO buyer_session_modes VALUES(?, ?)")
                   .Bind(std::string(session)).Bind(std::string(mode)).Run();
  sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  if (!ok && error) *error = "cannot fill the persons' table";
  return ok;
}

// Measures first and prints into a buffer of that size, so a long identity number is not cut. The
// arguments pass through C varargs: hand over c_str(), not a std::string.
template <class... Args>
std::string Printf(const char* format, Args... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  if (size < 0) return {};
  std::vector<char> text(static_cast<size_t>(size) + 1);
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

// Counts the bytes that do not continue a UTF-8 character, so the limits in FaultOf are in
// characters: 姓名 is six bytes and counts as 2.
size_t Characters(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// True for an empty text as well. FaultOf relies on that to accept a missing card number and tests
// the phone's length separately.
bool Digits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

// Splits first and unescapes the pieces afterwards, so a separator that appears through unescaping
// stays inside its field. Empty pieces are kept: n separators give n + 1 pieces, and the readers
// can insist on an exact count.
std::vector<std::string> SplitFields(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(UnescapeBuyerField(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The citizen text before a code: the citizen code into field 1, the code into codeField.
bool TakeCodeText(const std::string& piece, OrderBuyer& b, int codeField) {
  std::string text = piece.substr(0, std::min(piece.size(), kBuyerCodeTextLength));
  // The rest is cut off only after the head has matched, because substr throws when its start lies
  // past the end. With an unknown head b stays unchanged and the buyer counts as malformed.
  if (text == kBuyerCodeTextA) b.field[1] = kBuyerCodeA;
  else if (text == kBuyerCodeTextB) b.field[1] = kBuyerCodeB;
  else return false;
  b.field[codeField] = piece.substr(kBuyerCodeTextLength);
  return true;
}

// A buyer of a reservation: flag | name | citizen text and buyer type | card | phone | document
// type | identity | address.
bool ReadFullBuyer(const std::string& text, OrderBuyer& b) {
  // The count is tested before the pieces are indexed. f[2] carries two values, so eight pieces
  // fill nine fields.
  std::vector<std::string> f = SplitFields(text, kFieldSep[0]);
  if (f.size() != 8 || !TakeCodeText(f[2], b, 8)) return false;
  b.field[10] = f[0];
  b.field[0] = f[1];
  b.field[2] = f[3];
  b.field[3] = f[4];
  b.field[4] = f[5];
  b.field[5] = f[6];
  b.field[13] = f[7];
  return true;
}

// A buyer of a named list: name | citizen text and document type | identity | address | buyer
// type | card, then the fixed last field.
bool ReadShortBuyer(const std::string& text, OrderBuyer& b) {
  // The size test keeps the subtraction from wrapping around. The fixed tail is compared as raw
  // text and cut off before the split, after which six pieces must remain. Phone and flag are not
  // part of this form and stay empty.
  std::string fixed = kFixedLineField;
  if (text.size() < fixed.size() || text.compare(text.size() - fixed.size(), fixed.size(), fixed) != 0) return false;
  std::vector<std::string> f = SplitFields(text.substr(0, text.size() - fixed.size()), kFieldSep[0]);
  if (f.size() != 6 || !TakeCodeText(f[1], b, 4)) return false;
  b.field[0] = f[0];
  b.field[5] = f[2];
  b.field[13] = f[3];
  b.field[8] = f[4];
  b.field[2] = f[5];
  return true;
}

// The first field of a buyer that breaks the rules of its form, or null.
const char* FaultOf(const OrderBuyer& b, bool reservation) {
  // The first rule that fails names the field, so the order of the tests decides what the user
  // reads. A reservation must have an address and a phone, a list entry an identity number; a
  // field its form does not demand may be empty.
  if (b.field[0].empty() || Characters(b.field[0]) > 20) return kFieldName;
  if (!reservation && b.field[5].empty()) return kFieldIdentity;
  if (Characters(b.field[5]) > 18) return kFieldIdentity;
  if (reservation && (b.field[13].empty())) return kFieldAddress;
  if (Characters(b.field[13]) > 100) return kFieldAddress;
  if (reservation && b.field[3].empty()) return kFieldPhone;
  if (!b.field[3].empty() && (b.field[3].size() != 11 || !Digits(b.field[3]))) return kFieldPhone;
  if (!Digits(b.field[2]) || Characters(b.field[2]) > 20) return kFieldNumber;
  return nullptr;
}

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

std::string SearchReply(sqlite3* db, const Request& request) {
  // The order here is that of ?1 to ?4 in kPersonFilter. Both statements below bind the same four
  // values, so the counts and the page speak of the same matches.
  const std::string filters[4] = {FormValue(request, kFormBuyerName), FormValue(request, kFormBuyerIdentity),
                                  FormValue(request, kFormBuyerNumber), FormValue(request, kFormBuyerPhone)};
  // A missing or unreadable page becomes 0 and is raised to 1. The upper bound keeps the offset
  // product far from overflow; a page past the end yields an empty list with the counts intact.
  long long page = std::clamp(std::strtoll(FormValue(request, kFormBuyerPage).c_str(), nullptr, 10), 1LL, kLastPage);

  SqlStatement count(db, (std::string("SELECT COUNT(*) FROM buyer_persons") + kPersonFilter).c_str());
  for (const std::string& f : filters) count.Bind(f);
  long long rows = count.Step() ? count.Int(0) : 0;
  // Rounds up: 30 matches make (30 + 11) / 12 = 3 pages, no match makes 0. Page 3 starts at offset
  // 24.
  long long pages = (rows + kBuyerPageSize - 1) / kBuyerPageSize;

  std::string list;
  SqlStatement select(db, (std::string("SELECT ") + kPersonColumns + " FROM buyer_persons" + kPersonFilter +
                           " ORDER BY seq LIMIT ?5 OFFSET ?6").c_str());
  for (const std::string& f : filters) select.Bind(f);
  select.Bind(static_cast<long long>(kBuyerPageSize)).Bind((page - 1) * kBuyerPageSize);
  while (select.Step()) {
    list += std::string("<") + kBuyerElementName;
    for (int i = 0; i < kBuyerAttrCount; ++i) list += Attr(kBuyerAttrNames[i], select.Text(i));
    list += "/>";
  }
  return std::string(kXmlDeclaration) + "<persons><pages>" + std::to_string(pages) + "</pages><rows>" +
         std::to_string(rows) + "</rows><list>" + list + "</list></persons>";
}

}  // namespace

// The checkout reply sends this mode to the client and ReadOrderBuyers enforces it, so the two
// agree as long as both ask here. A session without a row counts as kFlagAlt.
std::string SessionBuyerMode(sqlite3* db, const std::string& session) {
  SqlStatement row(db, "SELECT mode FROM buyer_session_modes WHERE session = ?");
  row.Bind(session);
  return row.Step() ? row.Text(0) : std::string(kFlagAlt);
}

std::string ReadOrderBuyers(sqlite3* db, const std::string& session, bool reservation, const std::string& buyerText,
                            const std::string& listText, size_t tickets, std::vector<OrderBuyer>* buyers) {
  // After a refusal the buyers read before the faulty one are still in *buyers, so a caller looks
  // at the message first and uses the list when it is empty.
  buyers->clear();
  // The session's mode plays no part in a reservation, and a list sent beside its buyer is
  // refused.
  if (reservation) {
    OrderBuyer b;
    if (!listText.empty() || !ReadFullBuyer(buyerText, b)) return kMsgBuyersMalformed;
    if (const char* fault = FaultOf(b, true)) return Printf(kMsgBuyerFieldFormat, 1, fault);
    buyers->push_back(b);
    return {};
  }
  if (!buyerText.empty()) return kMsgBuyersMalformed;
  std::string mode = SessionBuyerMode(db, session);
  if (mode != kFlagOn && mode != kFlagOff) return listText.empty() ? std::string() : std::string(kMsgNoBuyerWanted);
  std::vector<std::string> records;
  // An empty text means no records; splitting it would give one empty record and a wrong count in
  // the message.
  if (!listText.empty()) {
    size_t start = 0;
    for (;;) {
      size_t end = listText.find(kRecordSep[0], start);
      records.push_back(listText.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // With three tickets and kFlagOn, two records are refused as 3 wanted, 2 received. The caps
  // below make both sizes fit the ints that %d expects.
  size_t wanted = mode == kFlagOn ? tickets : 1;
  if (records.size() != wanted)
    return Printf(kMsgBuyerCountFormat, static_cast<int>(std::min<size_t>(wanted, 100000)),
                  static_cast<int>(std::min<size_t>(records.size(), 100000)));
  std::set<std::string> identities;
  int number = 0;
  for (const std::string& record : records) {
    ++number;
    OrderBuyer b;
    if (!ReadShortBuyer(record, b)) return kMsgBuyersMalformed;
    if (const char* fault = FaultOf(b, false)) return Printf(kMsgBuyerFieldFormat, number, fault);
    // insert reports false for an identity number already in the set, so the second buyer who has
    // it refuses the order.
    if (!identities.insert(b.field[5]).second) return Printf(kMsgBuyerDuplicateFormat, b.field[5].c_str());
    buyers->push_back(b);
  }
  return {};
}

// Opens no transaction of its own. After the first failure the remaining inserts are skipped, and
// false tells the caller to roll back what was written. An empty list succeeds.
bool StoreOrderBuyers(sqlite3* db, const std::string& orderId, const std::vector<std::string>& seats,
                      const std::vector<OrderBuyer>& buyers) {
  bool ok = true;
  int seq = 0;
  for (const OrderBuyer& b : buyers) {
    std::string seat = static_cast<size_t>(seq) < seats.size() ? seats[seq] : std::string();
    ok = ok && SqlStatement(db, "INSERT INTO order_buyers VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .Bind(orderId).Bind(seq).Bind(seat).Bind(b.field[10]).Bind(b.field[0]).Bind(b.field[1])
                   .Bind(b.field[2]).Bind(b.field[3]).Bind(b.field[4]).Bind(b.field[5]).Bind(b.field[8])
                   .Bind(b.field[13]).Run();
    ++seq;
  }
  return ok;
}

// Built on first use and kept for the life of the program, so the reference stays valid.
const std::vector<DemoPerson>& DemoPersons() {
  static const std::vector<DemoPerson> persons = MakeDemoPersons();
  return persons;
}

// db points into server, so the handlers must not outlive it. They ask for the database handle at
// each request instead of storing it here, where the database need not be open yet.
void AddBuyerService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  server.AfterOpen([](TicketDatabase& database, std::string* error) { return PreparePersons(database.Handle(), error); });
  server.Handle(kBuyerSearchPath, Guarded(db, [db](const Request& request) {
                  return TextReply(SearchReply(db->Handle(), request));
                }));
}

}  // namespace standin
