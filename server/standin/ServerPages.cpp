#include "ServerPages.h"

#include <optional>

#include "ServerProtocol.h"
#include "ShellProtocol.h"
#include "StandInTexts.h"

namespace standin {
namespace {

constexpr char kHtmlContentType[] = "text/html; charset=UTF-8";
constexpr char kSessionExpiredTitle[] = "会话已失效";
constexpr char kSessionExpiredText[] = "请重新登录。";
constexpr char kNoFunctionTitle[] = "没有权限";
constexpr char kNoFunctionText[] = "您没有使用此功能的权限。";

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

Reply Expired() { return HtmlReply(403, Page(kSessionExpiredTitle, "<p>" + std::string(kSessionExpiredText) + "</p>")); }
Reply NotTheirs() { return HtmlReply(403, Page(kNoFunctionTitle, "<p>" + std::string(kNoFunctionText) + "</p>")); }

// The pages this server serves, by the address a function of the operator's list names.
const char* const kFunctionPages[] = {kOrderQueryPage, kVenueLayoutsPage, kPriceLevelsPage};

bool IsServedPage(const std::string& url) {
  for (const char* page : kFunctionPages)
    if (url == page) return true;
  return false;
}

// True when one of the operator's functions is this page.
bool HasPage(TicketDatabase& db, const Operator& op, const std::string& page) {
  for (const Function& f : db.FunctionsOf(op.login))
    if (f.url == page) return true;
  return false;
}

std::string Link(const std::string& href, const std::string& text) {
  return "<a href=\"" + Escape(href) + "\">" + Escape(text) + "</a>";
}

// The operator of the request's session, or none.
std::optional<Operator> SessionOperator(TicketDatabase& db, const Request& request) {
  if (request.sessionCookie.empty()) return std::nullopt;
  auto login = db.SessionLogin(request.sessionCookie);
  if (!login) return std::nullopt;
  return db.FindOperator(*login);
}

}  // namespace

void KeepAliveLog::Record(const std::string& login) {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_hits[login];
}

void KeepAliveLog::RecordRefused() {
  std::lock_guard<std::mutex> guard(m_lock);
  ++m_refused;
}

int KeepAliveLog::CountFor(const std::string& login) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_hits.find(login);
  return it == m_hits.end() ? 0 : it->second;
}

int KeepAliveLog::Refused() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_refused;
}

std::shared_ptr<KeepAliveLog> AddServerPages(StandInServer& server) {
  auto log = std::make_shared<KeepAliveLog>();
  TicketDatabase* db = &server.Database();
  // The home page offers the operator's own function pages, in the order of the function list.
  server.HandlePage(kHomePagePath, [db](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) return Expired();
    std::string body = "<h1>售票系统首页</h1><p>欢迎您，" + Escape(op->name) + "（" + Escape(op->role) + "）</p><ul>";
    for (const Function& f : db->FunctionsOf(op->login))
      if (IsServedPage(f.url)) body += "<li>" + Link(f.url, f.name) + "</li>";
    body += "</ul>";
    return HtmlReply(200, Page("首页", body));
  });
  // A function page is served only to an operator whose function list holds it.
  auto page = [db](const char* address, auto content) {
    return [db, address, content](const Request& request) {
      auto op = SessionOperator(*db, request);
      if (!op) return Expired();
      if (!HasPage(*db, *op, address)) return NotTheirs();
      return HtmlReply(200, content(*db, *op, request));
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
    if (buyer != request.form.end() || phone != request.form.end()) {
      body += "<p id=\"searched\">查询条件：购票人「" + Escape(buyer == request.form.end() ? "" : buyer->second) +
              "」 手机号「" + Escape(phone == request.form.end() ? "" : phone->second) + "」</p><p>没有符合条件的订单。</p>";
    } else {
      body += "<p>操作员 " + Escape(op.id) + " 今日暂无订单。</p>";
    }
    return Page("订单查询", body + Link("../home.do", "返回首页"));
  }));
  server.HandlePage(std::string("/") + kVenueLayoutsPage, page(kVenueLayoutsPage, [](TicketDatabase& db, const Operator& op,
                                                                                    const Request&) {
    std::string body = "<h1>座位图维护</h1><table><tr><td>1号厅</td><td>3156座</td></tr>"
                       "<tr><td>2号厅</td><td>420座</td></tr></table>";
    if (HasPage(db, op, kPriceLevelsPage)) body += Link("pricelevels.do", "票价等级");
    return Page("座位图维护", body);
  }));
  server.HandlePage(std::string("/") + kPriceLevelsPage, page(kPriceLevelsPage, [](TicketDatabase&, const Operator&,
                                                                                  const Request&) {
    return Page("票价等级", "<h1>票价等级</h1><p>A 280元　B 180元　C 80元</p>");
  }));
  server.HandlePage(kKeepAlivePath, [db, log](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) {
      log->RecordRefused();
      return Expired();
    }
    log->Record(op->login);
    return HtmlReply(200, Page("在线", "<p>OK</p>"));
  });
  return log;
}

}  // namespace standin
