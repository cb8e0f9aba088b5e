// The server's own pages that the client shows in its browser windows: the home page, a few
// function pages and the keep-alive address. Each page needs a valid session cookie; the
// keep-alive address records who reached it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StandInServer.h"

namespace standin {

class KeepAliveLog {
 public:
  void Record(const std::string& login);
  void RecordRefused();
  int CountFor(const std::string& login) const;
  int Refused() const;

 private:
  mutable std::mutex m_lock;
  std::map<std::string, int> m_hits;
  int m_refused = 0;
};

// Adds the page handlers; call before Start. The log lives as long as the server's handlers.
// The pages carry command addresses (client/shell/WebCommandTexts.h) that open the client's
// modules and pages: the home page a sale link per session on sale and the session's page as a
// popup, the layouts page a layout link per hall area and per session, the price-level page a
// price-level and seat-map link per session and area.
std::shared_ptr<KeepAliveLog> AddServerPages(StandInServer& server);

// Pages below the server base that the function pages link to.
inline constexpr char kSessionDetailPage[] = "session/detail.do";  // ?ses=KEY: a session's page
inline constexpr char kSelfSendingPage[] = "venue/open-layout.do";  // ?area=KEY: sends code 2 on load
inline constexpr char kCommandTestPage[] = "test/commands.do";  // odd commands

}  // namespace standin
