// The stand-in server's data in one SQLite file: offices, functions, operators with salted
// password hashes, their function lists and the sessions handed out at login.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace standin {

struct Office {
  std::string id, name, city, type;
};

struct Function {
  std::string id, name, parentId, url;
};

struct Operator {
  std::string login, name, id, role, dept, officeId, keyId, keyCode;
  bool enabled = true;
};

class TicketDatabase {
 public:
  TicketDatabase() = default;
  ~TicketDatabase();
  TicketDatabase(const TicketDatabase&) = delete;
  TicketDatabase& operator=(const TicketDatabase&) = delete;

  // Opens (creating) the file and its tables.
  bool Open(const std::string& path);
  bool IsEmpty();
  // Loads the sections of a demo data file ([office ID], [function ID], [operator LOGIN]);
  // passwords are stored only as salted hashes. False with an error text on a malformed file.
  bool LoadDemoData(const std::string& path, std::string* error);

  bool AddOffice(const Office& office);
  bool AddFunction(const Function& function);
  bool AddOperator(const Operator& op, const std::string& password, const std::vector<std::string>& functionIds);

  std::optional<Operator> FindOperator(const std::string& login);
  std::optional<Operator> FindOperatorByKey(const std::string& keyId, const std::string& keyCode);
  bool CheckPassword(const std::string& login, const std::string& password);
  std::optional<Office> FindOffice(const std::string& id);
  std::vector<Function> FunctionsOf(const std::string& login);

  bool AddSession(const std::string& cookie, const std::string& login, const std::string& mac);
  std::optional<std::string> SessionLogin(const std::string& cookie);
  std::optional<std::string> SessionMac(const std::string& cookie);

  // The open database, for services that keep tables of their own (their own schema and
  // statements); the server's lock is held around every handler.
  sqlite3* Handle() const { return m_db; }

 private:
  bool Exec(const char* sql);
  sqlite3* m_db = nullptr;
};

}  // namespace standin
