// The records seats are assigned to, and what was assigned to them, in the stand-in's SQLite
// file. Each session has its records (a buyer's request for tickets of one area, with seats or by
// quantity, some flagged for a check before anything is given to them), searchable by keyword,
// time, channel and office or by area, section, row, item, buyer and phone, a page at a time.
// An assignment gives free seats of the session (taken on every seat map of the session from
// then on) or tickets of an area's categories (taken from what is left) to a record, with a
// chosen value, in one transaction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DemoHalls.h"
#include "TicketDatabase.h"

namespace standin {

struct AssignRecord {
  std::string key, session, area, buyer, phone, created, channel, office, category, section, seatRow;
  int tickets = 0;
  std::string amount, seat, state, check;
};

// Empty texts match everything. Times are "YYYY-MM-DD HH:MM:SS" (others are ignored); texts are
// matched as typed.
struct RecordCriteria {
  std::string session;
  std::string keyword, from, to, channel, office;  // the keyword page
  std::string area, section, seatRow, item, buyer, phone;  // the cascade page
};

struct RecordPage {
  std::vector<AssignRecord> records;
  int total = 0;
  int pages = 0;
};

// A value an assignment is made with (the confirmation's choices).
struct AssignValue {
  std::string code, name;
};
const std::vector<AssignValue>& AssignValues();

class AssignData {
 public:
  explicit AssignData(TicketDatabase& db) : m_db(&db) {}

  // Creates the tables and fills the records of the demo sessions when there are none; created
  // times lie between 1 and 18 days before today.
  bool Prepare(const std::string& today, std::string* error);

  // page counts from 1.
  RecordPage Search(const RecordCriteria& criteria, int page);
  std::optional<AssignRecord> Find(const std::string& key);

  // Seats: every key must be a free seat of the record's area in its session, each once.
  // Quantities: one per category key of the record's area, each once, in digits (0 only where
  // zeroAllowed: the assignment sends 0 for a category without tickets), at least one ticket in
  // all, none more than the category has left. *why says what is not.
  bool CheckSeats(const AssignRecord& record, const std::vector<std::string>& seatKeys, std::string* why);
  bool CheckQuantities(const AssignRecord& record, const std::vector<std::string>& categories,
                       const std::vector<std::string>& quantities, bool zeroAllowed, std::string* why);
  // The checks above and a value of AssignValues; then either all is stored in one transaction
  // or nothing, and *message says which.
  bool AssignSeats(const AssignRecord& record, const std::vector<std::string>& seatKeys, const std::string& value,
                   std::string* message);
  bool AssignQuantities(const AssignRecord& record, const std::vector<std::string>& categories,
                        const std::vector<std::string>& quantities, const std::string& value, std::string* message);
  // How many tickets or seats have been given to a record so far.
  int AssignedCount(const std::string& recordKey);

 private:
  bool Fill(const std::string& today, std::string* error);
  TicketDatabase* m_db;
};

}  // namespace standin
