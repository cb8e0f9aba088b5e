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
std::shared_ptr<KeepAliveLog> AddServerPages(StandInServer& server);

}  // namespace standin
