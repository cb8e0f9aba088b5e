// The stand-in server's sale data in its SQLite file: genres, shows, sale states, halls with their
// pictures, areas with their place on the picture, show sessions, and the sold seats of each
// session. Filled on the first start from the demo lists (sessions dated from that day on).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DemoHalls.h"
#include "TicketDatabase.h"

namespace standin {

// A session search; empty texts match everything. Dates are YYYY-MM-DD (others are ignored);
// the keyword is matched as typed against the session key, the show, the hall and the genre.
struct SessionCriteria {
  std::string from, to, genre, show, hall, state, keyword;
};

// An area as the area picker shows it: where its item lies on the hall's picture.
struct SaleArea {
  std::string key, name, kind, extra;
  int rows = 0, columns = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

struct SessionPage {
  std::vector<DemoSession> sessions;
  int total = 0;
  int pages = 0;
};

class SaleData {
 public:
  explicit SaleData(TicketDatabase& db) : m_owner(&db) {}
  // Over a connection that is already open (a service's own handle of the same file).
  explicit SaleData(sqlite3* connection) : m_connection(connection) {}

  // Creates the tables and fills them when they are empty. today: YYYY-MM-DD of the first day.
  bool Prepare(const std::string& today, std::string* error);
  static std::string Today();

  // page counts from 1; pageSize sessions a page, by date and time.
  SessionPage Search(const SessionCriteria& criteria, int page, int pageSize);
  std::vector<DemoSession> SessionsInState(const std::string& state);
  std::optional<DemoSession> FindSession(const std::string& key);
  std::string SaleFlagsOf(const std::string& sessionKey);

  std::vector<DemoCode> Genres();
  std::vector<DemoCode> States();
  // The shows of a genre (all shows for an empty code), the halls a show plays in (all halls).
  std::vector<DemoCode> Shows(const std::string& genre);
  std::vector<DemoCode> HallsOf(const std::string& show);

  std::string PictureNameOf(const std::string& hallKey);
  std::optional<std::string> Picture(const std::string& name);
  // The areas of a hall in their order.
  std::vector<SaleArea> Areas(const std::string& hallKey);

  // The sold seats of an area in a session, as (row, column).
  std::set<std::pair<int, int>> SoldSeats(const std::string& sessionKey, const std::string& areaKey);

 private:
  bool Fill(const std::string& today, std::string* error);
  sqlite3* Handle() const { return m_connection ? m_connection : m_owner->Handle(); }
  TicketDatabase* m_owner = nullptr;
  sqlite3* m_connection = nullptr;
};

}  // namespace standin
