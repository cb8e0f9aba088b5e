/*
 * Turns an OLE DB style connection string into an open Session and supplies the value and quoting
 * helpers that sessions build on. ParseConnectionString splits the text into ordered key and value
 * parts; OpenSession reads the provider from them and either takes the database file for SQLite or
 * has the parts rewritten as an ODBC string. The same parser feeds ConnectionStringWithoutSecrets
 * and SecretsOf, so what is hidden from readers and what is masked in messages follow one reading
 * of the text. Parsing, joining and quoting keep no state, and Session's base methods are the
 * fallback for a provider that lacks a feature.
 */
#include "ado/Engine.h"

#include <cstdio>

#include "SysUtils.hpp"

namespace ado {

// Each backend is reached through its opener alone, so the choice in OpenSession names no concrete
// session class.
std::unique_ptr<Session> OpenSqliteSession(const std::string& file);
std::unique_ptr<Session> OpenOdbcSession(const std::string& odbcConnectionString);

Value Value::Text(std::string text) {
  Value v;
  v.kind = ValueKind::Text;
  v.bytes = std::move(text);
  return v;
}

Value Value::Blob(std::string bytes) {
  Value v;
  v.kind = ValueKind::Blob;
  v.bytes = std::move(bytes);
  return v;
}

Value Value::Integer(int64_t value) {
  Value v;
  v.kind = ValueKind::Integer;
  v.integer = value;
  return v;
}

Value Value::Real(double value) {
  Value v;
  v.kind = ValueKind::Real;
  v.real = value;
  return v;
}

// Null and an empty text both give "", so a caller that must tell them apart has to look at kind.
// A blob's bytes come back unconverted.
std::string Value::AsText() const {
  switch (kind) {
    case ValueKind::Null:
      return "";
    case ValueKind::Integer:
      return std::to_string(integer);
    case ValueKind::Real: {
      char buffer[64];
      // Fifteen significant digits hide binary rounding noise: 0.1 prints as 0.1 and 3.0 as 3. The
      // text is therefore not guaranteed to read back as the identical double.
      std::snprintf(buffer, sizeof buffer, "%.15g", real);
      return buffer;
    }
    case ValueKind::Text:
    case ValueKind::Blob:
      return bytes;
  }
  return "";
}

// Kinds must match before contents count, so Integer 1 differs from Real 1.0 and a Text differs
// from a Blob with the same bytes. Unlike in SQL, Null equals Null.
bool Value::operator==(const Value& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case ValueKind::Null:
      return true;
    case ValueKind::Integer:
      return integer == other.integer;
    case ValueKind::Real:
      return real == other.real;
    default:
      return bytes == other.bytes;
  }
}

namespace {

std::string TrimBlanks(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Reads one value starting at text[i] (after the '='), up to the separating semicolon.
std::string ReadValue(const std::string& text, size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // A quoted value may hold semicolons, and a doubled quote stands for one: "a;""b" is read as
  // a;"b. If the closing quote is absent, the rest of the text becomes the value.
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
    char quote = text[i++];
    std::string value;
    while (i < text.size()) {
      if (text[i] == quote) {
        if (i + 1 < text.size() && text[i + 1] == quote) {
          value += quote;
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      value += text[i++];
    }
    while (i < text.size() && text[i] != ';') ++i;
    return value;
  }
  // The first single closing brace ends the value, while a doubled one belongs to it: {a}}b;c} is
  // returned whole, with both outer braces and the doubled brace intact. Unbrace undoes this where
  // the bare text is needed.
  if (i < text.size() && text[i] == '{') {
    // Braces are kept, as ODBC drivers expect them back.
    size_t start = i++;
    while (i < text.size()) {
      if (text[i] == '}') {
        if (i + 1 < text.size() && text[i + 1] == '}') {
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      ++i;
    }
    std::string value = text.substr(start, i - start);
    while (i < text.size() && text[i] != ';') ++i;
    return value;
  }
  // A plain value runs to the semicolon and may itself contain '='. The index stays on the
  // semicolon, which ParseConnectionString then steps over.
  size_t start = i;
  while (i < text.size() && text[i] != ';') ++i;
  return TrimBlanks(text.substr(start, i - start));
}

bool IsPasswordKey(const std::string& key) {
  return vcl::SameText(key, "Password") || vcl::SameText(key, "Pwd");
}

bool IsNestedKey(const std::string& key) { return vcl::SameText(key, "Extended Properties"); }

// Undoes brace quoting: {a}}b} gives a}b. Text without both outer braces is returned unchanged, so
// it can be called on values of either form.
std::string Unbrace(const std::string& value) {
  if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
    std::string inner = value.substr(1, value.size() - 2);
    std::string result;
    for (size_t i = 0; i < inner.size(); ++i) {
      result += inner[i];
      if (inner[i] == '}' && i + 1 < inner.size() && inner[i + 1] == '}') ++i;
    }
    return result;
  }
  return value;
}

// Quotes only when the value would otherwise be read back differently, that is when it holds a
// separator or quote or has blanks at its ends. For example a;b becomes "a;b", and ReadValue
// returns a;b from that.
std::string QuoteValue(const std::string& value) {
  if (value.find_first_of(";\"'=") == std::string::npos && TrimBlanks(value) == value) return value;
  std::string quoted = "\"";
  for (char c : value) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string JoinParts(const std::vector<ConnectionStringPart>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += ";";
    // A value that starts with a brace already carries its own quoting and goes out as it stands.
    text += part.key + "=" + (part.value.empty() || part.value.front() != '{' ? QuoteValue(part.value) : part.value);
  }
  return text;
}

// ODBC wants braces around values that hold separators.
std::string OdbcValue(const std::string& value) {
  // A leading brace is taken as a sign that the value is already in ODBC form. Otherwise p;q}r
  // becomes {p;q}}r}.
  if (!value.empty() && value.front() == '{') return value;
  if (value.find_first_of(";{}=") == std::string::npos && TrimBlanks(value) == value) return value;
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

bool IsSqliteProvider(const std::string& provider) {
  // No provider at all counts as SQLite here, so OpenSession has to test for a named ODBC driver
  // first. The prefix match accepts names with a version suffix.
  return provider.empty() || vcl::UpperCase(provider).rfind("SQLITE", 0) == 0;
}

bool IsOdbcProvider(const std::string& provider) {
  return vcl::UpperCase(provider).rfind("MSDASQL", 0) == 0;
}

// The ODBC connection string for the OLE DB parts: the provider's own keys are mapped to their
// ODBC names and the extended properties are passed on as they stand.
std::string OdbcConnectionString(const std::vector<ConnectionStringPart>& parts) {
  static const struct {
    const char* oledb;
    const char* odbc;
  } kKeyNames[] = {{"User ID", "UID"}, {"Password", "PWD"}, {"Data Source", "DSN"}, {"Initial Catalog", "DATABASE"}};
  std::string text;
  auto append = [&text](const std::string& piece) {
    if (piece.empty()) return;
    // Extended properties may already end in a semicolon, and a second one is not added.
    if (!text.empty() && text.back() != ';') text += ";";
    text += piece;
  };
  // With User ID=sam;Data Source=Sales the result is UID=sam;DSN=Sales. Keys that match no entry
  // in the table keep their name, and the two OLE DB settings skipped first have no place in an
  // ODBC string.
  for (const auto& part : parts) {
    if (vcl::SameText(part.key, "Provider") || vcl::SameText(part.key, "Persist Security Info")) continue;
    if (IsNestedKey(part.key)) {
      append(part.value);
      continue;
    }
    std::string key = part.key;
    for (const auto& name : kKeyNames) {
      if (vcl::SameText(key, name.oledb)) key = name.odbc;
    }
    append(key + "=" + OdbcValue(part.value));
  }
  return text;
}

}  // namespace

// Parts keep their order and duplicates are kept too; FindPart then returns the first match. No
// input is rejected: a piece without '=' or with a blank key is dropped.
std::vector<ConnectionStringPart> ParseConnectionString(const std::string& text) {
  std::vector<ConnectionStringPart> parts;
  size_t i = 0;
  while (i < text.size()) {
    size_t equals = text.find('=', i);
    size_t semicolon = text.find(';', i);
    // The '=' must come before the next semicolon to belong to this piece. In junk;DSN=x the
    // semicolon at 4 precedes the '=' at 8, so reading resumes at DSN.
    if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
      // A piece without '=' carries no setting.
      if (semicolon == std::string::npos) break;
      i = semicolon + 1;
      continue;
    }
    ConnectionStringPart part;
    part.key = TrimBlanks(text.substr(i, equals - i));
    i = equals + 1;
    part.value = ReadValue(text, i);
    if (i < text.size() && text[i] == ';') ++i;
    if (!part.key.empty()) parts.push_back(std::move(part));
  }
  return parts;
}

std::string FindPart(const std::vector<ConnectionStringPart>& parts, const std::string& key) {
  for (const auto& part : parts) {
    if (vcl::SameText(part.key, key)) return part.value;
  }
  return "";
}

// Password parts are left out entirely rather than masked. Extended properties hold a connection
// string of their own, so they are unwrapped, filtered by the same function and quoted again by
// JoinParts.
std::string ConnectionStringWithoutSecrets(const std::string& text) {
  std::vector<ConnectionStringPart> kept;
  for (auto& part : ParseConnectionString(text)) {
    if (IsPasswordKey(part.key)) continue;
    if (IsNestedKey(part.key)) part.value = ConnectionStringWithoutSecrets(Unbrace(part.value));
    kept.push_back(part);
  }
  return JoinParts(kept);
}

std::vector<std::string> SecretsOf(const std::string& connectionString) {
  std::vector<std::string> secrets;
  for (const auto& part : ParseConnectionString(connectionString)) {
    if (IsPasswordKey(part.key) && !part.value.empty()) {
      secrets.push_back(part.value);
      // A message may quote the password with or without its braces, so both forms are collected.
      // The braced form comes first and is thus masked as a whole, leaving no stray braces around
      // the stars.
      std::string bare = Unbrace(part.value);
      if (bare != part.value && !bare.empty()) secrets.push_back(bare);
    }
    if (IsNestedKey(part.key)) {
      for (auto& nested : SecretsOf(Unbrace(part.value))) secrets.push_back(nested);
    }
  }
  return secrets;
}

std::string ScrubSecrets(const std::string& text, const std::vector<std::string>& secrets) {
  std::string result = text;
  for (const auto& secret : secrets) {
    // An empty search text matches at every position, and the loop below would never end.
    if (secret.empty()) continue;
    // The search resumes after the three stars just written. Without that step a secret of "*"
    // would be found in its own replacement for ever.
    for (size_t at = result.find(secret); at != std::string::npos; at = result.find(secret, at + 3)) {
      result.replace(at, secret.size(), "***");
    }
  }
  return result;
}

// Accepts one double-quoted name without inner quotes, or dotted parts that each start with a
// letter, underscore or non-ASCII byte. So dbo.Get1 passes, while a..b, 1a and a. fail.
// CallProcedure puts the name into the statement text on the strength of this test.
bool IsProcedureName(const std::string& name) {
  if (name.empty()) return false;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    return name.find('"', 1) == name.size() - 1;
  }
  bool partStart = true;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80);
    bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (partStart) return false;
      partStart = true;
      continue;
    }
    if (partStart && !letter) return false;
    if (!letter && !digit && c != '$') return false;
    partStart = false;
  }
  return !partStart;
}

// Doubles each quote inside the name, so a"b becomes "a""b". The quote may be several characters
// long, which is why the index skips its whole length; an empty quote returns the name as it is.
std::string QuoteWith(const std::string& name, const std::string& quote) {
  if (quote.empty()) return name;
  std::string quoted = quote;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, quote.size(), quote) == 0) {
      quoted += quote + quote;
      i += quote.size() - 1;
    } else {
      quoted += name[i];
    }
  }
  return quoted + quote;
}

std::string Session::QuoteIdentifier(const std::string& name) const { return QuoteWith(name, "\""); }

// An empty list means that no key is known, not that the call failed.
std::vector<std::string> Session::PrimaryKeyColumns(const std::string&, const std::string&) { return {}; }

void Session::BeginTransaction() { throw vcl::EADOError("The provider does not support transactions."); }
void Session::CommitTransaction() { throw vcl::EADOError("The provider does not support transactions."); }
// Does nothing instead of throwing, because the base BeginTransaction never lets a transaction
// start.
void Session::RollbackTransaction() {}

std::string OdbcConnectionStringOf(const std::string& text) { return OdbcConnectionString(ParseConnectionString(text)); }

std::unique_ptr<Session> OpenSession(const std::string& connectionString) {
  auto parts = ParseConnectionString(connectionString);
  std::string provider = FindPart(parts, "Provider");
  bool namesDriver = !FindPart(parts, "Driver").empty() || !FindPart(parts, "DSN").empty();
  // A named provider outranks Driver and DSN, which decide only when Provider is absent. DSN=Sales
  // alone goes to ODBC, and Data Source=a.db alone falls through to SQLite.
  if (IsOdbcProvider(provider) || (provider.empty() && namesDriver)) {
    return OpenOdbcSession(OdbcConnectionString(parts));
  }
  if (!IsSqliteProvider(provider)) {
    throw vcl::EADOError("Provider cannot be found. It may not be properly installed.");
  }
  std::string file = FindPart(parts, "Data Source");
  if (file.empty()) throw vcl::EADOError("No database file is named in the connection string.");
  return OpenSqliteSession(file);
}

}  // namespace ado
