// What the session seat map and the price-level map change, in the stand-in's SQLite file: the
// price categories and price levels of each hall, every seat's category and level in each
// session, and per category of an area sold by quantity the tickets still to sell. A session's
// seats are made from the demo halls on the first request about them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DemoHalls.h"
#include "TicketDatabase.h"

namespace standin {

struct MapCategory {
  std::string code, key, name, price, colour;
};

struct MapLevel {
  std::string code, name, price, colour, note;
};

// A seat of a session's area: its category and level codes (empty: none).
struct MapSeat {
  std::string category;
  std::string level;
};
using MapSeats = std::map<std::pair<int, int>, MapSeat>;

// A seat key of the demo halls, area-row-column ("A01-5-10").
struct SeatRef {
  std::string area;
  int row = 0;
  int column = 0;
};
std::optional<SeatRef> ParseSeatKey(const std::string& key);

class MapData {
 public:
  explicit MapData(TicketDatabase& db) : m_db(&db) {}

  // Creates the tables and fills the halls' categories and levels when they are empty.
  bool Prepare(std::string* error);

  // The hall a session plays in; empty for an unknown session.
  std::string HallOf(const std::string& sessionKey);
  // The categories of a hall's seat-map areas, in order, and its price levels.
  std::vector<MapCategory> Categories(const std::string& hallKey);
  std::vector<MapLevel> Levels(const std::string& hallKey);
  std::optional<MapCategory> Category(const std::string& hallKey, const std::string& code);
  std::optional<MapLevel> Level(const std::string& hallKey, const std::string& code);

  // The seats of a session's area (made from the demo hall on first use).
  MapSeats Seats(const std::string& sessionKey, const DemoArea& area);

  // Sets the category (empty: clears it) or the level of seats of a session. Every seat must be
  // a seat of the session's hall and the code one of its hall's: otherwise nothing changes and
  // *why names the first that is not.
  bool SetCategory(const std::string& sessionKey, const std::vector<std::string>& seatKeys, const std::string& code,
                   std::string* why);
  bool SetLevel(const std::string& sessionKey, const std::vector<std::string>& seatKeys, const std::string& code,
                std::string* why);

  // The tickets of a category of an area sold by quantity still to sell in a session.
  int Available(const std::string& sessionKey, const DemoArea& area, const std::string& categoryKey);
  // An order takes count tickets of a category; false, and nothing taken, when fewer are left.
  bool TakeQuantity(const std::string& sessionKey, const DemoArea& area, const std::string& categoryKey, int count);

 private:
  bool Set(const char* column, const std::string& sessionKey, const std::vector<std::string>& seatKeys,
           const std::string& code, std::string* why);
  void EnsureSeats(const std::string& sessionKey, const DemoArea& area);
  void EnsureStock(const std::string& sessionKey, const DemoArea& area);
  TicketDatabase* m_db;
};

}  // namespace standin
