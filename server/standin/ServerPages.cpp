/*
 * Serves the HTML pages shown in the client's page windows and the keep-alive address. A page
 * handler first finds the operator behind the session cookie, then checks the function list where
 * the page needs it, and then builds its body from the demo halls and the sessions on sale. Links
 * and buttons carry command addresses: small XML documents assembled by Command and Node, encoded
 * by CommandHref and escaped once more for HTML. The keep-alive handler feeds a KeepAliveLog that
 * it shares with the caller of AddServerPages.
 */
#include "ServerPages.h"

#include <optional>

#include "DemoHalls.h"
#include "FormBody.h"
#include "MapProtocol.h"
#include "SaleData.h"
#include "ServiceReplies.h"
#include "ServerProtocol.h"
#include "ShellProtocol.h"
#include "StandInTexts.h"
#include "WebCommandTexts.h"

namespace standin {
namespace {

// The header and the meta element in Page name the same character set; change them together.
constexpr char kHtmlContentType[] = "text/html; charset=UTF-8";
constexpr char kSessionExpiredTitle[] = "会话已失效";
constexpr char kSessionExpiredText[] = "请重新登录。";
constexpr char kNoFunctionTitle[] = "没有权限";
constexpr char kNoFunctionText[] = "您没有使用此功能的权限。";

// Works character by character, so the ampersand of an inserted entity is not escaped again. The
// single quote is left alone, so attribute values made with it must stand in double quotes. Bytes
// of Chinese text pass through unchanged.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The title is escaped here but the body is taken as finished HTML, so callers escape each value
// they put into it.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>" + Escape(title) + "</title></head><body>" + body +
         "</body></html>";
}

Reply HtmlReply(int status, const std::string& html) {
  Reply reply;
  reply.status = status;
  reply.body = html;
  reply.contentType = kHtmlContentType;
  return reply;
}

// Also the answer to a request that never had a session. It shares status 403 with NotTheirs, so
// only the text tells the two apart.
Reply Expired() { return HtmlReply(403, Page(kSessionExpiredTitle, "<p>" + std::string(kSessionExpiredText) + "</p>")); }
Reply NotTheirs() { return HtmlReply(403, Page(kNoFunctionTitle, "<p>" + std::string(kNoFunctionText) + "</p>")); }

// The pages this server serves, by the address a function of the operator's list names.
const char* const kFunctionPages[] = {kOrderQueryPage, kVenueLayoutsPage, kPriceLevelsPage};

// Compares the address exactly as the function list holds it, without a leading slash or a query.
bool IsServedPage(const std::string& url) {
  for (const char* page : kFunctionPages)
    if (url == page) return true;
  return false;
}

// True when one of the operator's functions is this page.
bool HasPage(TicketDatabase& db, const Operator& op, const std::string& page) {
  // The list is read again for each request, so a change to an operator's functions counts from
  // the next page on.
  for (const Function& f : db.FunctionsOf(op.login))
    if (f.url == page) return true;
  return false;
}

// Takes plain text for both parts. A command address is escaped here for the HTML attribute, and
// the browser undoes that before the client sees it.
std::string Link(const std::string& href, const std::string& text) {
  return "<a href=\"" + Escape(href) + "\">" + Escape(text) + "</a>";
}

// ---------------------------------------------------------------------------------------------
// Command addresses: what the client's page windows turn into native windows. Spaces go as
// kCommandEscape and a '%' as "%25", so the client's decoding gives the text back as written.
std::string CommandHref(const std::string& text) {
  // Only the space and the percent sign are changed. A percent sign must become %25, or the
  // client's decoding would read it and the characters after it as an escape: 50% goes out as
  // 50%25. Quotes and angle brackets stay, so the result needs Escape before it goes into a page.
  std::string href = kCommandUrlPrefix;
  for (char c : text) {
    if (c == ' ') href += kCommandEscape;
    else if (c == '%') href += "%25";
    else href += c;
  }
  return href;
}

std::string Attr(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + XmlEscape(value) + "\""; }

// The code comes first and node is added as finished markup, without escaping; without a node the
// document holds just the code.
std::string Command(int code, const std::string& node = std::string()) {
  return CommandHref(std::string("<") + kCommandRootElement + "><" + kCommandCodeElement + ">" + std::to_string(code) + "</" +
                     kCommandCodeElement + ">" + node + "</" + kCommandRootElement + ">");
}

std::string Node(const char* element, const std::string& attributes) { return std::string("<") + element + attributes + "/>"; }

std::string SaleCommand(const DemoSession& session) {
  std::string attributes;
  // Attribute names and session fields are matched by position, so both arrays must keep the same
  // order and hold at least ten entries. Field 0 is the session key, by which the client names the
  // session again.
  for (int i = 0; i < 10; ++i) attributes += Attr(kSessionAttrNames[i], session.field[i]);
  return Command(WEB_CMD_OPEN_SALE, Node(kSaleCommandElement, attributes));
}

// Area A01 gives L-A01, and its copy for session SES-1001 is L-A01@SES-1001. Pages and commands
// must build the ids here so that they agree.
std::string HallLayoutId(const DemoArea& area) { return "L-" + area.key; }
std::string SessionLayoutId(const DemoArea& area, const std::string& session) { return HallLayoutId(area) + "@" + session; }

std::string LayoutCommand(const std::string& areaKey, const std::string& layoutKey) {
  return Command(WEB_CMD_OPEN_LAYOUT, Node(kLayoutCommandElement, Attr(kItemAttrAreaKey, areaKey) + Attr(kCmdAttrLayoutKey, layoutKey)));
}

// Rows and columns are texts, not numbers, so that the test page can also send values that are no
// numbers. source is the layout the session's copy comes from, layoutId the copy itself.
std::string ComposedLayoutCommand(const std::string& areaKey, const std::string& source, const std::string& hall,
                                  const std::string& session, const std::string& layoutId, const std::string& rows,
                                  const std::string& columns) {
  return Command(WEB_CMD_OPEN_LAYOUT_COMPOSED,
                 Node(kLayoutCommandElement, Attr(kItemAttrAreaKey, areaKey) + Attr(kCmdAttrPart1, source) +
                                                 Attr(kCmdAttrPart2, hall) + Attr(kSessionAttrNames[0], session) +
                                                 Attr(kCmdAttrLayoutId, layoutId) + Attr(kItemAttrRows, rows) +
                                                 Attr(kItemAttrColumns, columns)));
}

// Code 3 is cut from the text: its address (below the server base) has kPieceSep for '&'.
std::string PopupCommand(const std::string& address) {
  // The address goes in unescaped, unlike the attribute values of other commands, so the caller
  // must already have replaced each '&'.
  return Command(WEB_CMD_POPUP_PAGE, std::string("<popup><place>") + address + "</place></popup>");
}

std::string MapCommand(int code, const char* element, const std::string& areaKey, const std::string& flag,
                       const std::string& session, const std::string& layoutId, const std::string& page = std::string()) {
  // An empty area key, flag or layout id is still written as an empty attribute; only the page
  // address is left out when there is none.
  std::string attributes = Attr(kItemAttrAreaKey, areaKey) + Attr(kCmdAttrFlag, flag) + Attr(kSessionAttrNames[0], session) +
                           Attr(kCmdAttrLayoutId, layoutId);
  if (!page.empty()) attributes += Attr(kCmdAttrPageUrl, page);
  return Command(code, Node(element, attributes));
}

// A button whose script goes to the command address, beside the link that does the same.
std::string CommandButton(const std::string& href, const std::string& text) {
  // The script reads the address from a data attribute instead of holding it in its own text, so
  // the quotes inside the command need no JavaScript escaping, only the HTML escaping done here.
  return "<button type=\"button\" data-command=\"" + Escape(href) +
         "\" onclick=\"location.href=this.getAttribute('data-command')\">" + Escape(text) + "</button>";
}

// The sale screen is a function like the others in the list, but its target is not one of
// kFunctionPages, so it decides about the session table and gets no link of its own.
bool HasSale(TicketDatabase& db, const Operator& op) {
  for (const Function& f : db.FunctionsOf(op.login))
    if (f.url == kSaleScreenTarget) return true;
  return false;
}

// The SaleData is temporary; the sessions are returned by value and do not depend on it.
std::vector<DemoSession> OnSale(TicketDatabase& db) { return SaleData(db).SessionsInState(kOnSaleState); }

std::string SessionTitle(const DemoSession& s) { return s.field[1] + " " + s.field[4] + " " + s.field[5]; }

// The operator of the request's session, or none.
std::optional<Operator> SessionOperator(TicketDatabase& db, const Request& request) {
  // None stands for three cases: no cookie, a cookie without a session, and a session whose login
  // has no operator. Callers treat them alike.
  if (request.sessionCookie.empty()) return std::nullopt;
  auto login = db.SessionLogin(request.sessionCookie);
  if (!login) return std::nullopt;
  return db.FindOperator(*login);
}

}  // namespace

void KeepAliveLog::Record(const std::string& login) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The first hit of a login creates its entry at zero before counting it.
  ++m_hits[login];
}

void KeepAliveLog::RecordRefused() {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_refused;
}

int KeepAliveLog::CountFor(const std::string& login) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // Looks up without the index operator, which would add an entry for an unknown login and cannot
  // be used in a const method.
  auto it = m_hits.find(login);
  return it == m_hits.end() ? 0 : it->second;
}

int KeepAliveLog::Refused() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_refused;
}

std::shared_ptr<KeepAliveLog> AddServerPages(StandInServer& server) {
  // The keep-alive handler and the caller both hold this log, so it stays valid for whichever
  // lasts longer. The database is held by plain pointer and must outlive the handlers.
  auto log = std::make_shared<KeepAliveLog>();
  TicketDatabase* db = &server.Database();
  // The pages list the sessions of the sale tables.
  server.AfterOpen([](TicketDatabase& opened, std::string* error) { return SaleData(opened).Prepare(SaleData::Today(), error); });
  // The home page offers the operator's own function pages, in the order of the function list,
  // and to an operator who sells, the sessions on sale: a sale link and button (the session's
  // fields) and its page as a popup.
  server.HandlePage(kHomePagePath, [db](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) return Expired();
    std::string body = "<h1>售票系统首页</h1><p>欢迎您，" + Escape(op->name) + "（" + Escape(op->role) + "）</p><ul id=\"functions\">";
    // Functions whose address this server does not serve are skipped, so the list may be shorter
    // than the operator's rights.
    for (const Function& f : db->FunctionsOf(op->login))
      if (IsServedPage(f.url)) body += "<li>" + Link(f.url, f.name) + "</li>";
    body += "</ul>";
    if (HasSale(*db, *op)) {
      body += "<h2>在售场次</h2><table id=\"sessions\"><tr><th>演出</th><th>场馆</th><th>日期</th><th>时间</th><th>区域</th><th></th></tr>";
      for (const DemoSession& s : OnSale(*db)) {
        // Built once so that the link and the button of a row send the same command.
        std::string sale = SaleCommand(s);
        // Fields 1, 2, 4, 5 and 9 fill the show, hall, date, time and area columns in the order of
        // the heading above.
        body += "<tr><td>" + Escape(s.field[1]) + "</td><td>" + Escape(s.field[2]) + "</td><td>" + Escape(s.field[4]) + "</td><td>" + Escape(s.field[5]) + "</td><td>" + Escape(s.field[9]) + "</td><td>" +
                Link(sale, "售票") + " " + CommandButton(sale, "售票") + " " +
                Link(PopupCommand(std::string(kSessionDetailPage) + "?ses=" + s.field[0] + kPieceSep + "from=home"), "详情") +
                "</td></tr>";
      }
      body += "</table>";
    }
    body += "<p>" + Link(kCommandTestPage, "网页命令测试页") + "</p>";
    return HtmlReply(200, Page("首页", body));
  });
  // A function page is served only to an operator whose function list holds it.
  auto page = [db](const char* address, auto content) {
    // The inner handler outlives this call, so everything is captured by value. address is copied
    // as a pointer only and must therefore name a constant that lasts.
    return [db, address, content](const Request& request) {
      auto op = SessionOperator(*db, request);
      if (!op) return Expired();
      // Comes after the login check because it needs the operator, and before content runs, so a
      // refused operator causes no page to be built.
      if (!HasPage(*db, *op, address)) return NotTheirs();
      return HtmlReply(200, content(*db, *op, request));
    };
  };
  // Pages any logged-in operator may see.
  auto open = [db](auto content) {
    return [db, content](const Request& request) {
      auto op = SessionOperator(*db, request);
      if (!op) return Expired();
      // Here content returns a whole Reply, not just HTML as with page above, so that it can
      // choose its own status, such as 404 for an unknown session.
      return content(*db, *op, request);
    };
  };
  // The order search posts its form to the page itself, which says what was searched for.
  server.HandlePage(std::string("/") + kOrderQueryPage, page(kOrderQueryPage, [](TicketDatabase&, const Operator& op,
                                                                                  const Request& request) {
    std::string body =
        "<h1>订单查询</h1><form id=\"orderSearch\" method=\"post\" action=\"query.do\">"
        "<label>购票人 <input type=\"text\" name=\"buyer\" id=\"buyer\" size=\"16\"></label> "
        "<label>手机号 <input type=\"text\" name=\"phone\" size=\"12\"></label> "
        "<input type=\"submit\" value=\"查询\"></form>";
    auto buyer = request.form.find("buyer");
    auto phone = request.form.find("phone");
    // Either field being present counts as a search, even when it is empty; a plain visit has
    // neither and shows the operator's line instead. The page repeats the texts and looks nothing
    // up.
    if (buyer != request.form.end() || phone != request.form.end()) {
      body += "<p id=\"searched\">查询条件：购票人「" + Escape(buyer == request.form.end() ? "" : buyer->second) +
              "」 手机号「" + Escape(phone == request.form.end() ? "" : phone->second) + "」</p><p>没有符合条件的订单。</p>";
    } else {
      body += "<p>操作员 " + Escape(op.id) + " 今日暂无订单。</p>";
    }
    return Page("订单查询", body + Link("../home.do", "返回首页"));
  }));
  // The seat layouts: a hall area's own layout (code 2) and a session's copy of it (code 4).
  server.HandlePage(std::string("/") + kVenueLayoutsPage, page(kVenueLayoutsPage, [](TicketDatabase& db, const Operator& op,
                                                                                    const Request&) {
    std::string body = "<h1>座位图维护</h1><h2>场馆座位图</h2><table id=\"halls\">";
    for (const DemoHall& hall : DemoHalls()) {
      for (const DemoArea& area : hall.areas) {
        // Areas of another kind are sold by quantity and have no seats to lay out.
        if (area.kind != kFlagOn) continue;
        std::string edit = LayoutCommand(area.key, HallLayoutId(area));
        body += "<tr><td>" + Escape(hall.name) + "</td><td>" + Escape(area.name) + "</td><td>" +
                std::to_string(SeatCount(area)) + "座</td><td>" + Link(edit, "编辑座位图") + " " + CommandButton(edit, "编辑") +
                "</td></tr>";
      }
    }
    body += "</table><h2>场次座位图</h2><table id=\"sessionLayouts\">";
    for (const DemoSession& s : OnSale(db)) {
      const DemoHall* hall = FindDemoHall(s.hallKey);
      // A session names its hall by key; one whose hall is not among the demo halls has no areas
      // to list and is passed over.
      if (!hall) continue;
      for (const DemoArea& area : hall->areas) {
        if (area.kind != kFlagOn) continue;
        // Names both layouts: for area A01 in session SES-1001 the source is L-A01 and the layout
        // to edit is L-A01@SES-1001. Rows and columns travel along as the size of the area.
        body += "<tr><td>" + Escape(SessionTitle(s)) + "</td><td>" + Escape(area.name) + "</td><td>" +
                Link(ComposedLayoutCommand(area.key, HallLayoutId(area), hall->key, s.field[0],
                                           SessionLayoutId(area, s.field[0]), std::to_string(area.rows),
                                           std::to_string(area.columns)),
                     "编辑场次座位图") +
                "</td></tr>";
      }
    }
    body += "</table><p>" + Link(std::string("open-layout.do?area=A01"), "打开池座座位图（网页自动发送）") + "</p>";
    // Shown only to operators who hold that function, since the page would refuse the others.
    if (HasPage(db, op, kPriceLevelsPage)) body += Link("pricelevels.do", "票价等级");
    return Page("座位图维护", body);
  }));
  // A page that sends its command by itself once it is loaded.
  server.HandlePage(std::string("/") + kSelfSendingPage, page(kVenueLayoutsPage, [](TicketDatabase&, const Operator&,
                                                                                   const Request& request) {
    // The page has no function of its own; the right to the layouts page, given above, decides who
    // may open it.
    std::string area = FormValue(request, "area");
    const DemoArea* found = nullptr;
    // Goes through every hall without stopping, so if two halls had the same area key the last one
    // would count.
    for (const DemoHall& hall : DemoHalls())
      if (const DemoArea* a = FindDemoArea(hall, area)) found = a;
    if (!found) return Page("座位图", "<p>没有这个区域。</p>");
    std::string command = LayoutCommand(found->key, HallLayoutId(*found));
    // The script sends the first link of the document, so no other link may come before the
    // command link. getAttribute gives the address as written, with the HTML escaping already
    // undone. If the script does not run, the operator can still click the link.
    return Page("座位图", "<p>正在打开" + Escape(found->name) + "的座位图……</p><p>" + Link(command, "没有打开请点这里") +
                              " " + Link("layouts.do", "返回座位图维护") + "</p><script>window.addEventListener('load', function () { location.href = " +
                              "document.querySelector('a').getAttribute('href'); });</script>");
  }));
  // The price levels and seat maps of each session: an area with a map opens the module tabs
  // (codes 5 and 6), flag kFlagAlt lets the module pick the area, and an area sold by quantity
  // shows its page in a modal popup.
  server.HandlePage(std::string("/") + kPriceLevelsPage, page(kPriceLevelsPage, [](TicketDatabase& db, const Operator&,
                                                                                  const Request&) {
    std::string body = "<h1>票价等级</h1><table id=\"priceLevels\">";
    for (const DemoSession& s : OnSale(db)) {
      const DemoHall* hall = FindDemoHall(s.hallKey);
      if (!hall) continue;
      const std::string& key = s.field[0];
      // The row for the whole session leaves the area key and the layout id empty, since with
      // kFlagAlt no area has been chosen yet.
      body += "<tr><td>" + Escape(SessionTitle(s)) + "</td><td>全部区域</td><td>" +
              Link(MapCommand(WEB_CMD_OPEN_PRICE_LEVEL_MAP, kPriceLevelCommandElement, "", kFlagAlt, key, ""), "选区设置票价") +
              " " + Link(MapCommand(WEB_CMD_OPEN_SESSION_SEAT_MAP, kSeatMapCommandElement, "", kFlagAlt, key, ""), "选区座位图") +
              "</td></tr>";
      for (const DemoArea& area : hall->areas) {
        body += "<tr><td>" + Escape(SessionTitle(s)) + "</td><td>" + Escape(area.name) + "</td><td>";
        if (area.kind == kFlagOn) {
          // kFlagOn goes with a given area and the id of the session's own layout, so the module
          // opens this session's copy and not the hall's.
          std::string level =
              MapCommand(WEB_CMD_OPEN_PRICE_LEVEL_MAP, kPriceLevelCommandElement, area.key, kFlagOn, key, SessionLayoutId(area, key));
          body += Link(level, "设置票价") + " " + CommandButton(level, "票价") + " " +
                  Link(MapCommand(WEB_CMD_OPEN_SESSION_SEAT_MAP, kSeatMapCommandElement, area.key, kFlagOn, key,
                                  SessionLayoutId(area, key)),
                       "场次座位图");
        } else {
          // The map service's own page, below the base; each '&' of its address written as kPageUrlEscape.
          std::string address = std::string(kPriceLevelPage + 1) + "?" + kFormSession + "=" + key + kPageUrlEscape +
                                kFormArea + "=" + area.key;
          // kFlagOff marks an area without a map: the layout id is empty and the page address is
          // sent in its place. That address skips the first character of kPriceLevelPage to be
          // relative to the server base.
          body += Link(MapCommand(WEB_CMD_OPEN_PRICE_LEVEL_MAP, kPriceLevelCommandElement, area.key, kFlagOff, key, "", address),
                       "设置票价（按数量）");
        }
        body += "</td></tr>";
      }
    }
    return Page("票价等级", body + "</table>");
  }));
  // A session's page, which the home page opens as a popup; it sells and closes itself.
  server.HandlePage(std::string("/") + kSessionDetailPage, open([](TicketDatabase& db, const Operator&, const Request& request) {
    // The parameter name must match the one the home page writes into its popup address.
    auto session = SaleData(db).FindSession(FormValue(request, "ses"));
    if (!session) return HtmlReply(404, Page("场次", "<p>没有这个场次。</p>"));
    const DemoSession& s = *session;
    // Closing needs no more than the code, so the command has no node.
    std::string close = Command(WEB_CMD_CLOSE_PAGE);
    std::string body = "<h1>" + Escape(s.field[1]) + "</h1><p>" + Escape(s.field[2]) + " " + Escape(s.field[4]) + " " + Escape(s.field[5]) + "</p><p>场次号 " + Escape(s.field[0]) + "，" +
                       Escape(s.field[9]) + " 个区域</p><p>" + Link(SaleCommand(s), "售票") + " " + Link(close, "关闭") + " " +
                       CommandButton(close, "关闭") + "</p>";
    return HtmlReply(200, Page(s.field[1], body));
  }));
  // Odd commands, for trying how the client takes them.
  server.HandlePage(std::string("/") + kCommandTestPage, open([](TicketDatabase& db, const Operator&, const Request&) {
    // A sale command as WebKit hands it over: its Chinese text percent-encoded as UTF-8.
    std::string escapedSale;
    // If this session is not in the tables, the text stays empty and its list entry below has an
    // empty address.
    if (auto session = SaleData(db).FindSession("SES-2001")) {
      static const char kHex[] = "0123456789ABCDEF";
      // The bytes are taken as unsigned so that those from 0x80 up compare and shift correctly; as
      // signed values they could give a negative index into kHex. Byte 0xE5 gives E for 14 and 5
      // for the low half, so %E5. ASCII characters are kept, including the escapes CommandHref has
      // already written.
      for (unsigned char c : SaleCommand(*session)) {
        if (c < 0x80) {
          escapedSale += static_cast<char>(c);
        } else {
          escapedSale += '%';
          escapedSale += kHex[c >> 4];
          escapedSale += kHex[c & 15];
        }
      }
    }
    // Entries that need a malformed document, or one without a code, give their text to
    // CommandHref directly. Those with odd values use the ordinary builders, so the separators
    // inside them reach the client as XML-escaped data. The upper-case entry cuts the normal
    // prefix off by its length, sizeof less the closing zero, and puts its own in front.
    struct Odd {
      const char* what;
      std::string href;
    } odd[] = {
        {"不是XML", CommandHref("not <xml")},
        {"没有命令号", CommandHref("<cmd><sale sesKey=\"SES-1001\"/></cmd>")},
        {"未知命令号", Command(9)},
        {"带外部实体的DTD",
         CommandHref("<!DOCTYPE cmd [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><cmd><code>2</code><layout key=\"A01\" "
                     "layoutKey=\"&secret;\"/></cmd>")},
        {"结束标记在开始标记之前",
         Command(WEB_CMD_POPUP_PAGE, std::string("<!--") + kPopupUrlEnd + "--><popup><place>" + kSessionDetailPage +
                                         "?ses=SES-1001" + kPieceSep + "from=test</place></popup>")},
        {"弹出页没有标记", Command(WEB_CMD_POPUP_PAGE, "<popup/>")},
        {"值中带有&、=和分隔符",
         ComposedLayoutCommand("A01", "L-A01&layout=L-B01", "H01&sesref=SES-2001", "SES-1001,SES-1002",
                               "L-A01@SES-1001&ids=A01-1-1", "20&cols=1", "=40")},
        {"布局键带有&和=", LayoutCommand("A01", "L-A01&layout=L-B01")},
        {"大写的前缀", "QNAPP:" + CommandHref("<cmd><code>2</code><layout key=\"B01\" layoutKey=\"L-B01\"/></cmd>")
                                     .substr(sizeof(kCommandUrlPrefix) - 1)},
        {"百分号编码的中文", escapedSale},
    };
    std::string body = "<h1>网页命令测试</h1><ul id=\"odd\">";
    // Link escapes the odd addresses for HTML like any other, so the browser gives them back to
    // the client unchanged.
    for (const Odd& o : odd) body += "<li>" + Link(o.href, o.what) + "</li>";
    // A frame that tries to send a command of its own as soon as it is there.
    std::string framed = "<script>location.href = '" + LayoutCommand("A02", "L-A02") + "';</script>";
    // The frame's document is an attribute value, so Escape turns its tags and quotes into
    // entities and the browser restores them before running the script. The command stands in
    // single quotes there, which works because it contains none itself.
    body += "</ul><p>" + Link("../home.do", "返回首页") + "</p><p>框架：</p><iframe id=\"framed\" srcdoc=\"" +
            Escape(framed) + "\"></iframe>";
    return HtmlReply(200, Page("网页命令测试", body));
  }));
  server.HandlePage(kKeepAlivePath, [db, log](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) {
      // Without an operator there is no login to count under, so refusals share one number.
      log->RecordRefused();
      return Expired();
    }
    // Counts under the operator's login and not the cookie, so several sessions of one operator
    // add up.
    log->Record(op->login);
    return HtmlReply(200, Page("在线", "<p>OK</p>"));
  });
  return log;
}

}  // namespace standin
