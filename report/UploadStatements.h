// The two statements of a template upload, built from the host's table name, condition and
// lists without pasting any of them into SQL: names are quoted as identifiers and values bound.
// Accepted forms: a table name (schema.table allowed); a condition of column = value pairs joined
// by AND; a comma-separated column list and value list. Values are quoted texts ('it''s'),
// numbers or NULL.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ado/Engine.h"

struct UploadStatements {
  // Selects no row, so that the table's columns can be checked first.
  std::string columnsProbe;
  // Every column the condition and the column list name, as written (without quotes).
  std::vector<std::string> columns;
  std::string select;
  std::vector<ado::Value> selectParams;
  std::string insert;
  std::vector<ado::Value> insertParams;
};

using QuoteName = std::function<std::string(const std::string&)>;

// False, with the piece that is not of an accepted form in refused, when a piece cannot be used.
// The insert is built only when both lists are given.
bool BuildUploadStatements(const QuoteName& quote, const std::string& table, const std::string& where,
                           const std::string& fieldList, const std::string& valueList, UploadStatements& out,
                           std::string& refused);
