/*
 * Answers the two print-data requests, one for the grid and one for a device. Both go through
 * Answer: Collect checks the tickets and gathers a PrintJob, the job is written to print_jobs, and
 * GridReply or DeviceReply turns it into XML. A refused request gets a text reply and leaves no
 * job row. The service's tables must exist before the first request, which is why Prepare is
 * registered to run when the database opens. The order of the values in both replies is tied to
 * the path tables they are paired with.
 */
#include "PrintService.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "DemoHalls.h"
#include "FormBody.h"
#include "PrintProtocol.h"
#include "SaleData.h"
#include "ServiceReplies.h"
#include "SqlStatement.h"
#include "StandInTexts.h"

namespace standin {
namespace {

constexpr char kMsgNoTickets[] = "没有要打印的票。";
constexpr char kMsgTooManyTickets[] = "一次最多打印 1000 张票。";
constexpr char kMsgNotPrintable[] = "这些票不是本操作员在这个场次和区域售出的票，不能打印。";
constexpr char kMsgNoSession[] = "没有这个场次。";
// kMsgTooManyTickets names this number in its text, so the two must change together.
constexpr size_t kMaxPrintTickets = 1000;
// What the code of image items shows (a picture of the install's skin folder).
constexpr char kTicketPicture[] = "skin\\login_logo.png";
constexpr char kModeGrid[] = "grid";
constexpr char kModeDevice[] = "device";

// The statements run at each opening of the database. INSERT OR IGNORE adds a setting only when
// its name is missing, so a value changed in the table survives a restart.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS print_jobs(id INTEGER PRIMARY KEY AUTOINCREMENT, order_id TEXT, mode TEXT,"
    " tickets TEXT, operator TEXT, made INTEGER);"
    "CREATE TABLE IF NOT EXISTS print_code_keys(session TEXT PRIMARY KEY, key TEXT);"
    "CREATE TABLE IF NOT EXISTS print_settings(name TEXT PRIMARY KEY, value TEXT);"
    "INSERT OR IGNORE INTO print_settings VALUES('server_codes', '0');"
    "INSERT OR IGNORE INTO print_settings VALUES('numbers_short', '0');"
    "INSERT OR IGNORE INTO print_settings VALUES('numbers_unterminated', '0');";

// The leading space lets attributes be strung directly after an element's name. The value is
// escaped, the name is written as given, so names must come from constants.
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

// The element of an XPath's last step, e.g. "/job/f/area" gives "area".
std::string LastStep(const char* xpath) {
  std::string path = xpath;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back.
  return path.substr(path.rfind('/') + 1);
}

// A list value as its raw pieces, each decoded on its own: the separator never stands in a value.
// The first piece of the key counts, as in the parsed form.
std::vector<std::string> ListValue(const Request& request, const char* key, char separator, CodePage page) {
  // With key k and separator ';', the body "a=1&k=x;;y&k=z" gives x and y: the empty piece is
  // dropped, and the second k is not reached because the loop ends at the first match.
  std::vector<std::string> items;
  std::string lead = std::string(key) + "=";
  for (size_t at = 0; at <= request.body.size();) {
    size_t end = request.body.find('&', at);
    std::string piece = request.body.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (piece.compare(0, lead.size(), lead) == 0) {
      std::string raw = piece.substr(lead.size());
      for (size_t from = 0; from <= raw.size();) {
        size_t cut = raw.find(separator, from);
        std::string item = raw.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        // Decoding comes after the cutting. Done earlier, an encoded separator or ampersand inside
        // an item would split it.
        if (!item.empty()) items.push_back(DecodeText(UrlDecode(item), page));
        if (cut == std::string::npos) break;
        from = cut + 1;
      }
      break;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return items;
}

std::string Hex(const unsigned char* bytes, size_t n) {
  std::string text;
  // Two digits and the terminating null that snprintf writes; bytes 0x0A and 0xFF give "0AFF".
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    text += two;
  }
  return text;
}

// "A10-42" becomes "1042"; a text without digits becomes empty.
std::string Digits(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// One checkout ticket with the operator of its order. Collect fills it by position, so the order
// of the members matters: seq stands last here although the query returns it as its third column.
struct PrintTicket {
  std::string key, orderId, session, area, state, op;
  long long seq = 0;
};

// What one request prints, filled by Collect and then only read. The lists run in step: numbers[i]
// and, when present, serverCodes[i] belong to tickets[i], in the order the request named them. The
// numbers_short setting is the exception, as it drops the last number alone.
struct PrintJob {
  DemoSession session;
  std::string op, office, orderId, codeKey;
  std::vector<PrintTicket> tickets;
  std::vector<std::string> numbers;
  std::vector<std::string> serverCodes;  // empty unless the server gives the codes
  bool unterminated = false;
};

// Holds no state of a request: that lives in the PrintJob which Answer creates and passes on. What
// has to outlast a request, such as the code keys and the job records, is in the database.
class PrintService {
 public:
  explicit PrintService(StandInServer& server) : server_(&server), data_(server.Database()) {}

  bool Prepare(TicketDatabase& db, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db.Handle(), kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
      if (error) *error = std::string("print tables: ") + (message ? message : "");
      // The message is copied before it is released, and it must go back through sqlite3_free
      // because SQLite allocated it. Freeing a null message does nothing.
      sqlite3_free(message);
      return false;
    }
    return true;
  }

  Reply Answer(const Request& request, bool device) {
    PrintJob job;
    // An empty refusal means success; only then is the job complete enough for the replies, which
    // read its first ticket without a test.
    std::string refusal = Collect(request, &job);
    if (!refusal.empty())
      return TextReply(std::string(kMessageOpenTag) + refusal + kMessageCloseTag, kTextReplyType);
    std::string tickets;
    // Each key is followed by kPieceSep, the last one too; its first character is also what splits
    // the keys of a request.
    for (const PrintTicket& t : job.tickets) tickets += t.key + kPieceSep;
    SqlStatement(Db(), "INSERT INTO print_jobs(order_id, mode, tickets, operator, made) VALUES(?, ?, ?, ?, ?)")
        .Bind(job.orderId).Bind(std::string(device ? kModeDevice : kModeGrid)).Bind(tickets).Bind(job.op)
        .Bind(static_cast<long long>(std::time(nullptr))).Run();
    return TextReply(device ? DeviceReply(job) : GridReply(job));
  }

 private:
  sqlite3* Db() { return server_->Database().Handle(); }

  // Fills the job from the request; the refusal's text when the tickets cannot be printed.
  std::string Collect(const Request& request, PrintJob* job) {
    job->op = server_->Database().SessionLogin(request.sessionCookie).value_or("");
    std::string area = FormValue(request, kFormArea);
    std::string session = FormValue(request, kFormSessionRef);
    // The keys are taken from the raw body instead of through FormValue, so that they are cut
    // apart before they are decoded.
    std::vector<std::string> keys = ListValue(request, kFormOrderKeys, kPieceSep[0], server_->GetCodePage());
    if (keys.empty()) return kMsgNoTickets;
    if (keys.size() > kMaxPrintTickets) return kMsgTooManyTickets;
    std::set<std::string> seen;
    SqlStatement row(Db(),
                     "SELECT t.key, t.order_id, t.seq, t.session, t.area, t.state, o.operator FROM checkout_tickets t"
                     " JOIN checkout_orders o ON o.id = t.order_id WHERE t.key = ?");
    for (const std::string& key : keys) {
      // One prepared statement serves all the keys, so it must go back to its start before the
      // next key is bound.
      row.Reset();
      row.Bind(key);
      // A key named twice is refused like an unknown one, so a ticket cannot stand twice in a job.
      // The duplicate test comes first and spares the query.
      if (!seen.insert(key).second || !row.Step()) return kMsgNotPrintable;
      PrintTicket t{row.Text(0), row.Text(1), row.Text(3), row.Text(4), row.Text(5), row.Text(6), row.Int(2)};
      // One order of the operator's, sold (not reserved), in the session and area asked for.
      if (t.op != job->op || t.session != session || t.area != area || t.state != "sold" ||
          (!job->tickets.empty() && t.orderId != job->tickets.front().orderId))
        return kMsgNotPrintable;
      // The first ticket accepted sets the order that later ones must share. One ticket that does
      // not fit refuses the whole request; nothing is printed in part.
      job->tickets.push_back(t);
    }
    std::optional<DemoSession> found = data_.FindSession(session);
    if (!found) return kMsgNoSession;
    job->session = *found;
    // front() is valid here: the key list was not empty, and each key either added a ticket or
    // ended the call.
    job->orderId = job->tickets.front().orderId;
    // An operator without a record leaves the office empty and does not stop the printing.
    if (std::optional<Operator> op = server_->Database().FindOperator(job->op)) job->office = op->officeId;
    // Fetched even when the server gives no codes, because both replies carry the key to the
    // client.
    job->codeKey = CodeKey(session);
    bool serverCodes = Setting("server_codes");
    for (const PrintTicket& t : job->tickets) {
      char number[32];
      // The digits of the order id, then the ticket's seq with at least two places: order "A10-42"
      // with seq 3 gives T104203, with seq 12 T104212.
      std::snprintf(number, sizeof number, "T%s%02lld", Digits(t.orderId).c_str(), t.seq);
      job->numbers.push_back(number);
      if (!serverCodes) continue;
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      // The HMAC key is the hexadecimal text as stored, not the bytes it was made from, and the
      // message is the ticket's key. Whoever recomputes a code must use the same text.
      HMAC(EVP_sha256(), job->codeKey.data(), static_cast<int>(job->codeKey.size()),
           reinterpret_cast<const unsigned char*>(t.key.data()), t.key.size(), digest, &length);
      // Only the first 6 of the digest's 32 bytes are used, as 12 digits. Number T104203 gives
      // ST104203, the separator and those digits.
      job->serverCodes.push_back(std::string("S") + number + kCodeSeparator + Hex(digest, 6));
    }
    // A test setting: a server whose lists lack the last ticket's entry.
    if (Setting("numbers_short")) job->numbers.pop_back();
    // Only noted here; List leaves the separator out when the reply is built.
    job->unterminated = Setting("numbers_unterminated");
    return {};
  }

  bool Setting(const char* name) {
    // Read from the table at each call, so a changed setting takes effect with the next request. A
    // missing row counts as off, as does a value other than kFlagOn.
    SqlStatement setting(Db(), "SELECT value FROM print_settings WHERE name = ?");
    setting.Bind(std::string(name));
    return setting.Step() && setting.Text(0) == kFlagOn;
  }

  // The key of a session's code tails, made once.
  std::string CodeKey(const std::string& session) {
    // A stored key is reused, so a ticket printed again gets the same code. Replacing the row
    // would change the codes of tickets already printed for the session.
    SqlStatement find(Db(), "SELECT key FROM print_code_keys WHERE session = ?");
    find.Bind(session);
    if (find.Step()) return find.Text(0);
    unsigned char bytes[8];
    RAND_bytes(bytes, sizeof bytes);
    // Eight bytes become a text of 16 digits, and that text is what is stored, sent and used as
    // the HMAC key.
    std::string key = Hex(bytes, sizeof bytes);
    SqlStatement(Db(), "INSERT INTO print_code_keys VALUES(?, ?)").Bind(session).Bind(key).Run();
    return key;
  }

  // Every entry followed by the separator; a test setting leaves the last one out.
  static std::string List(const std::vector<std::string>& entries, bool unterminated = false) {
    std::string text;
    for (const std::string& e : entries) text += e + kItemListSeparator;
    // The separator's own length is cut off, so it may be longer than one character. The test for
    // an empty text keeps the subtraction from wrapping below zero.
    if (unterminated && !text.empty()) text.resize(text.size() - std::strlen(kItemListSeparator));
    return text;
  }

  // Hall name, two spaces, the day with its week day, then the time; SaleData's ReadSession sets
  // which field holds which.
  std::string Heading(const PrintJob& job) const { return job.session.field[2] + "  " + job.session.field[4] + " " + job.session.field[5]; }

  // The value goes out empty: the field's name says which value belongs at the [V] of the
  // template. The placing attributes arrive as ready text from Place.
  static std::string Field(const char* name, const std::string& tpl, const std::string& at) {
    return "<item" + at + Attr(kItemTemplateAttr, tpl) + Attr(kItemValueAttr, "") + Attr(kItemFieldAttr, name) + "/>";
  }
  // Place(12, 34) gives x 12, y 34 and size 12. The bold attribute is left out when it is not
  // wanted, not sent as 0.
  static std::string Place(int x, int y, int size = 12, bool bold = false) {
    return Attr("x", std::to_string(x)) + Attr("y", std::to_string(y)) + Attr("size", std::to_string(size)) +
           (bold ? Attr("bold", "1") : std::string());
  }

  // Builds the template's items first and the job's values after them. Fixed items carry their
  // text in the value attribute, the others name a field through Field.
  std::string GridReply(const PrintJob& job) const {
    std::string t = std::string(kMapDocOpen) + "<items>";
    t += "<item" + Place(12, 8, 18, true) + Attr(kItemValueAttr, job.session.field[1]) + "/>";
    t += "<item" + Place(12, 34) + Attr(kItemValueAttr, Heading(job)) + "/>";
    t += Field(kPrintFieldListEntry, "No. [V]", Place(300, 8));
    t += Field(kPrintFieldOrderKey, "[V]", Place(300, 26, 10));
    t += Field(kPrintFieldTicket3, "[V]", Place(12, 60, 14, true));
    t += Field(kPrintFieldTicket4, "[V]", Place(80, 60, 14));
    t += Field(kPrintFieldTicket5, "[V]", Place(190, 60, 14));
    t += Field(kPrintFieldTicket6, "[V]", Place(250, 60));
    t += Field(kPrintFieldTicket8, "票价：[V]元", Place(12, 86));
    t += Field(kPrintFieldTicket10, "[V]", Place(150, 86));
    t += Field(kPrintFieldTicket9, "[V]", Place(250, 86));
    t += Field(kPrintFieldAreaText, "[V]", Place(12, 108));
    t += Field(kPrintFieldTicket11, "购票人：[V]", Place(12, 126));
    t += Field(kPrintFieldTicket13, "[V]", Place(150, 126));
    // The image item and the code item: the client inserts the picture and the bars at their
    // places.
    t += "<item" + Place(346, 44) + Attr(kItemKindAttr, kFlagAlt) + Attr(kItemValueAttr, "") + "/>";
    t += "<item" + Place(342, 96, 10) + Attr(kItemValueAttr, "票务中心") + "/>";
    t += "<item" + Place(12, 150) + Attr(kItemKindAttrAlt, kCodeItemKind) + Attr(kItemValueAttr, "") + "/>";
    t += "</items>" + std::string(kMapDocClose);
    // Paired by position with kPrintReplyPaths, so a new value needs its path at the same index
    // and the count of 13 changed here and in the loop. The ticket count comes from tickets, not
    // from numbers, so with numbers_short it is one more than the list holds. The flag before the
    // last list is on when the client has to make the codes itself, and that list is then empty.
    const std::string values[13] = {job.orderId,
                                    job.op,
                                    std::to_string(static_cast<long long>(std::time(nullptr))),
                                    std::to_string(job.tickets.size()),
                                    kTicketPicture,
                                    job.session.field[0],
                                    Digits(job.session.field[3]),
                                    job.tickets.front().area,
                                    job.office,
                                    job.codeKey,
                                    List(job.numbers, job.unterminated),
                                    job.serverCodes.empty() ? kFlagOn : kFlagOff,
                                    List(job.serverCodes)};
    std::string xml = "<job>";
    for (int k = 0; k < 13; ++k) xml += "<" + LastStep(kPrintReplyPaths[k]) + Attr(kPrintValueAttr, values[k]) + "/>";
    return std::string(kXmlDeclaration) + t + xml + "</job>";
  }

  std::string DeviceReply(const PrintJob& job) const {
    const DemoSession& s = job.session;
    // The heading rides on the area's template, which every ticket has.
    std::string area = "{T 4 3 5}" + s.field[1] + "{T 4 10 3}" + Heading(job) + "{T 4 16 3.5}[V]";
    // Paired by position with kDeviceReplyPaths. The empty texts hold the places of elements that
    // have no template; removing one would shift the values after it to wrong elements.
    const std::string values[30] = {s.field[0],
                                    Digits(s.field[3]),
                                    job.tickets.front().area,
                                    job.office,
                                    job.codeKey,
                                    area,                     // area
                                    "{T 4 22 3.5}[V]",        // row
                                    "{T 32 22 3.5}[V]",       // seat
                                    "{T 50 22 3}[V]",         // floor
                                    "",                       // seat number: in the code only
                                    "{T 4 28 3.5}票价：[V]元",  // price
                                    "{T 56 28 3}[V]",         // category texts
                                    "{T 36 28 3}[V]",
                                    "{T 40 33 3}[V]",         // buyer's texts (an identity
                                    "{T 50 33 3}[V]",         // number of 18 fits the page)
                                    "{T 56 16 3}[V]",         // area text
                                    "",                       // hold key
                                    "{T 60 7 2.5}[V]",        // ticket
                                    "font=Sans" + std::string(kSetupEscapeText) + "title=" + s.field[1],
                                    "90",
                                    "50",
                                    "2",
                                    "2",
                                    "{E}",
                                    "{T 60 3 3}No. [V]",      // ticket number
                                    "{T 4 33 3}购票人：[V]",
                                    "",                       // fields 3 to 7 joined
                                    "",                       // ticket again
                                    "{C 4 38 7}[V]",          // code
                                    List(job.numbers, job.unterminated)};
    // Elements by their paths: those of a group under one element of the group's name.
    std::vector<std::pair<std::string, std::string>> groups;  // parent path, its elements
    // Gathers the elements under their parent paths. With "/job/f/area" the parent is "/job/f", so
    // the element joins the others of f even if the table lists other groups between them. A
    // vector keeps the groups in the order in which the table first names them.
    for (int k = 0; k < 30; ++k) {
      std::string path = kDeviceReplyPaths[k];
      std::string parent = path.substr(0, path.rfind('/'));
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == parent; });
      // insert returns the position of the new group, which stays usable although the vector may
      // have moved its storage.
      if (it == groups.end()) it = groups.insert(groups.end(), {parent, std::string()});
      it->second += "<" + LastStep(kDeviceReplyPaths[k]) + Attr(kDeviceValueAttr, values[k]) + "/>";
    }
    std::string xml = "<job>";
    for (const auto& [parent, elements] : groups) {
      std::string name = parent.substr(parent.rfind('/') + 1);
      // Elements directly under /job go in without a wrapper. Only the last name of a parent is
      // written, so a path can have at most one group between job and its element.
      xml += parent == "/job" ? elements : "<" + name + ">" + elements + "</" + name + ">";
    }
    return std::string(kXmlDeclaration) + xml + "</job>";
  }

  // Not owned. The server must outlive the service, which the server's own callbacks keep alive.
  StandInServer* server_;
  SaleData data_;
};

}  // namespace

void AddPrintService(StandInServer& server) {
  // The callbacks below each hold a copy of this pointer, so the service lives on after this
  // function returns.
  auto service = std::make_shared<PrintService>(server);
  // Only registered here: the tables need an open database, and an error from Prepare is passed
  // back through the callback's result.
  server.AfterOpen([service](TicketDatabase& db, std::string* error) { return service->Prepare(db, error); });
  TicketDatabase* db = &server.Database();
  // Both paths share one service and the same checks; the flag alone chooses the form of the reply
  // and the mode stored with the job.
  server.Handle(kPrintPathGrid, Guarded(db, [service](const Request& request) { return service->Answer(request, false); }));
  server.Handle(kPrintPathDevice, Guarded(db, [service](const Request& request) { return service->Answer(request, true); }));
}

}  // namespace standin
