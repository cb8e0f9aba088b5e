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
  server.HandlePage(kHomePagePath, [db](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) return Expired();
    std::string body = "<h1>售票系统首页</h1><p>欢迎您，" + Escape(op->name) + "（" + Escape(op->role) + "）</p><ul>";
    body += "<li>" + Link(kOrderQueryPage, "订单查询") + "</li>";
    body += "<li>" + Link(kVenueLayoutsPage, "座位图维护") + "</li></ul>";
    return HtmlReply(200, Page("首页", body));
  });
  server.HandlePage(std::string("/") + kOrderQueryPage, [db](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) return Expired();
    std::string body = "<h1>订单查询</h1><p>操作员 " + Escape(op->id) + " 今日暂无订单。</p>" +
                       Link("../home.do", "返回首页");
    return HtmlReply(200, Page("订单查询", body));
  });
  server.HandlePage(std::string("/") + kVenueLayoutsPage, [db](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) return Expired();
    std::string body = "<h1>座位图维护</h1><table><tr><td>1号厅</td><td>3156座</td></tr>"
                       "<tr><td>2号厅</td><td>420座</td></tr></table>" +
                       Link("pricelevels.do", "票价等级");
    return HtmlReply(200, Page("座位图维护", body));
  });
  server.HandlePage(std::string("/") + kPriceLevelsPage, [db](const Request& request) {
    auto op = SessionOperator(*db, request);
    if (!op) return Expired();
    return HtmlReply(200, Page("票价等级", "<h1>票价等级</h1><p>A 280元　B 180元　C 80元</p>"));
  });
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
