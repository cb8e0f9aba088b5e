#include "BuyerService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BuyerProtocol.h"
#include "FormBody.h"
#include "ServiceReplies.h"
#include "SqlStatement.h"
#include "StandInTexts.h"

namespace standin {
namespace {

const char kPersonSchema[] =
    "CREATE TABLE IF NOT EXISTS buyer_persons(seq INTEGER PRIMARY KEY, name TEXT, citizen TEXT, cardno TEXT,"
    " mobile TEXT, isnew TEXT, addr TEXT, doctype TEXT, idno TEXT, btype TEXT, gender TEXT, email TEXT,"
    " level TEXT, since TEXT, note TEXT);";

// The columns in the order of kBuyerAttrNames.
const char kPersonColumns[] =
    "name, citizen, cardno, mobile, isnew, addr, doctype, idno, btype, gender, email, level, since, note";
// The four filters, each matched as typed anywhere in its column; an empty one matches everyone.
const char kPersonFilter[] =
    " WHERE (?1 = '' OR instr(name, ?1) > 0) AND (?2 = '' OR instr(idno, ?2) > 0)"
    " AND (?3 = '' OR instr(cardno, ?3) > 0) AND (?4 = '' OR instr(mobile, ?4) > 0)";
// A page beyond this is past every page the table can have.
constexpr long long kLastPage = 1000000;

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
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (text[i] - '0') * kWeights[i];
  return std::string(text, 17) + "10X98765432"[sum % 11];
}

std::vector<DemoPerson> MakeDemoPersons() {
  std::vector<DemoPerson> persons;
  int count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  for (int i = 0; i < count; ++i) {
    bool foreign = i >= count - 2;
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
  sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  if (!ok && error) *error = "cannot fill the persons' table";
  return ok;
}

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

std::string SearchReply(sqlite3* db, const Request& request) {
  const std::string filters[4] = {FormValue(request, kFormBuyerName), FormValue(request, kFormBuyerIdentity),
                                  FormValue(request, kFormBuyerNumber), FormValue(request, kFormBuyerPhone)};
  long long page = std::clamp(std::strtoll(FormValue(request, kFormBuyerPage).c_str(), nullptr, 10), 1LL, kLastPage);

  SqlStatement count(db, (std::string("SELECT COUNT(*) FROM buyer_persons") + kPersonFilter).c_str());
  for (const std::string& f : filters) count.Bind(f);
  long long rows = count.Step() ? count.Int(0) : 0;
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

const std::vector<DemoPerson>& DemoPersons() {
  static const std::vector<DemoPerson> persons = MakeDemoPersons();
  return persons;
}

void AddBuyerService(StandInServer& server) {
  TicketDatabase* db = &server.Database();
  server.AfterOpen([](TicketDatabase& database, std::string* error) { return PreparePersons(database.Handle(), error); });
  server.Handle(kBuyerSearchPath, Guarded(db, [db](const Request& request) {
                  return TextReply(SearchReply(db->Handle(), request));
                }));
}

}  // namespace standin
