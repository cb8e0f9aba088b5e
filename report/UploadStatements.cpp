/*
 * Turns the host's loosely written SQL pieces into a probe, a select and an optional insert.
 * BuildUploadStatements cuts the condition and lists with the two quote-aware splitters, then
 * passes each piece to ParseName or ParseValue. Names go into the SQL through the caller's quote
 * function, while values become ? markers with a parameter list in the same order. The first piece
 * that does not parse ends the work and is reported back.
 */
#include "UploadStatements.h"

#include <cctype>
#include <cstdlib>

namespace {

// The casts matter for bytes above 127, such as those of UTF-8 text: std::isspace is undefined for
// negative char values.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// Splits at a separator that stands outside single quotes.
std::vector<std::string> SplitOutsideQuotes(const std::string& text, char separator) {
  // Empty pieces are kept, so "a,,b" gives three and the empty one is refused later by ParseName
  // or ParseValue.
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the flag twice, so 'it''s' still counts as one quoted text.
    if (c == '\'') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  parts.push_back(current);
  return parts;
}

// Splits a condition at the word AND (any case) outside quotes.
std::vector<std::string> SplitConditions(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') quoted = !quoted;
    // AND must start the text or follow a blank, so the "and" in a column such as brand does not
    // split the condition.
    bool wordStart = i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1]));
    if (!quoted && wordStart && i + 4 <= text.size() && (text[i] == 'a' || text[i] == 'A') &&
        (text[i + 1] == 'n' || text[i + 1] == 'N') && (text[i + 2] == 'd' || text[i + 2] == 'D') &&
        (i + 3 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 3])))) {
      parts.push_back(current);
      current.clear();
      // Together with the loop's own step this passes the three letters; the blank after them goes
      // to the next part and is trimmed when parsed.
      i += 2;
      continue;
    }
    current += c;
  }
  parts.push_back(current);
  return parts;
}

// Tries quoted text, NULL, integer and real in that order, so '12' stays text while 12 becomes an
// integer. An empty piece is refused; an empty text has to be written as ''.
bool ParseValue(const std::string& piece, ado::Value& value) {
  std::string text = Trim(piece);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string inner;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] == '\'') {
        // The bound keeps the closing quote from serving as the second half of a pair: 'it''s'
        // gives it's, but 'a'' is refused.
        if (i + 2 < text.size() && text[i + 1] == '\'') {
          inner += '\'';
          ++i;
          continue;
        }
        return false;  // a lone quote inside: not one value
      }
      inner += text[i];
    }
    value = ado::Value::Text(inner);
    return true;
  }
  if (text.size() == 4 && (text == "NULL" || text == "null" || text == "Null")) {
    value = ado::Value();
    return true;
  }
  if (text.empty()) return false;
  char* end = nullptr;
  long long integer = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be used up: 12.5 stops at the point and goes on to strtod, and 12abc fails
  // both.
  if (end && *end == '\0') {
    value = ado::Value::Integer(integer);
    return true;
  }
  double real = std::strtod(text.c_str(), &end);
  if (end && *end == '\0') {
    value = ado::Value::Real(real);
    return true;
  }
  return false;
}

// A column or table name as written, brackets or double quotes around it allowed.
bool ParseName(const std::string& piece, std::string& name) {
  name = Trim(piece);
  if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"') ||
                           (name.front() == '`' && name.back() == '`'))) {
    name = name.substr(1, name.size() - 2);
  }
  if (name.empty()) return false;
  // Control characters are refused; bytes above 127 pass, so Chinese column names work.
  for (unsigned char c : name) {
    if (c < 0x20) return false;
  }
  return true;
}

// Quotes each part separately, so the dot in schema.table remains a separator instead of becoming
// part of one name.
bool QuoteTable(const QuoteName& quote, const std::string& table, std::string& out) {
  out.clear();
  for (const std::string& part : SplitOutsideQuotes(table, '.')) {
    std::string name;
    if (!ParseName(part, name)) return false;
    out += (out.empty() ? "" : ".") + quote(name);
  }
  return true;
}

}  // namespace

// Use out only after a true result, since a refusal can leave it partly filled. An empty condition
// is refused too, because it splits into one part without an equals sign.
bool BuildUploadStatements(const QuoteName& quote, const std::string& table, const std::string& where,
                           const std::string& fieldList, const std::string& valueList, UploadStatements& out,
                           std::string& refused) {
  out = UploadStatements();
  std::string quotedTable;
  if (!QuoteTable(quote, table, quotedTable)) {
    refused = table;
    return false;
  }
  out.columnsProbe = "select * from " + quotedTable + " where 1 = 0";
  out.select = "select * from " + quotedTable + " where ";
  std::vector<std::string> conditions = SplitConditions(where);
  for (size_t i = 0; i < conditions.size(); ++i) {
    std::vector<std::string> sides = SplitOutsideQuotes(conditions[i], '=');
    std::string column;
    ado::Value value;
    if (sides.size() != 2 || !ParseName(sides[0], column) || !ParseValue(sides[1], value)) {
      refused = where;
      return false;
    }
    out.columns.push_back(column);
    // In SQL "= NULL" matches no row, hence "is null", which takes no marker and no parameter. "id
    // = 5 and kind = NULL" therefore binds one value, 5.
    out.select += (i ? " and " : "") + quote(column) + (value.IsNull() ? " is null" : " = ?");
    if (!value.IsNull()) out.selectParams.push_back(value);
  }
  // With either list blank, insert stays empty and the call still succeeds.
  if (Trim(fieldList).empty() || Trim(valueList).empty()) return true;
  std::vector<std::string> columns = SplitOutsideQuotes(fieldList, ',');
  std::vector<std::string> values = SplitOutsideQuotes(valueList, ',');
  if (columns.size() != values.size()) {
    refused = fieldList + " / " + valueList;
    return false;
  }
  std::string names, markers;
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string column;
    ado::Value value;
    if (!ParseName(columns[i], column)) {
      refused = fieldList;
      return false;
    }
    if (!ParseValue(values[i], value)) {
      refused = valueList;
      return false;
    }
    out.columns.push_back(column);
    names += (i ? ", " : "") + quote(column);
    markers += i ? ", ?" : "?";
    // NULL is bound like any other value here, so markers and parameters match one to one.
    out.insertParams.push_back(value);
  }
  out.insert = "insert into " + quotedTable + " (" + names + ") values (" + markers + ")";
  return true;
}
