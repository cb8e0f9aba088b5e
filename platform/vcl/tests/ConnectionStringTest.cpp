/*
 * Pins down how connection strings are split into parts, stripped of passwords and turned into
 * ODBC strings, and which procedure names are accepted. The table-driven tests print the input
 * text with a failure, so a new rule usually needs just one more row.
 */
#include <gtest/gtest.h>

#include "ado/Engine.h"

namespace {

struct PartsCase {
  const char* text;
  const char* key;
  const char* value;
};

TEST(ConnectionString, ReadsQuotedBracedAndPlainValues) {
  // A quote doubled inside quotes stands for one quote. Semicolons inside quotes or braces do not
  // split, keys ignore case, and a part without an equals sign is skipped. Braces stay in the
  // returned value, while quotes do not.
  const PartsCase cases[] = {
      {"Provider=SQLite;Data Source=C:\\db\\a.db", "Data Source", "C:\\db\\a.db"},
      {" provider = SQLite ; data source = x.db ", "DATA SOURCE", "x.db"},
      {"Password=\"a;b\"\"c\";User ID=u", "Password", "a;b\"c"},
      {"Password='x;y';User ID=u", "User ID", "u"},
      {"Driver={PostgreSQL Unicode};Server=h", "Driver", "{PostgreSQL Unicode}"},
      {"Pwd={p;w}}d};Uid=u", "Uid", "u"},
      {"junk;Server=h;;", "Server", "h"},
      {"Server=", "Server", ""},
  };
  for (const auto& c : cases) {
    auto parts = ado::ParseConnectionString(c.text);
    EXPECT_EQ(ado::FindPart(parts, c.key), c.value) << c.text;
  }
}

// For a braced password the expected list holds both spellings, {a;b} and then a;b; the order
// counts, as the vectors are compared exactly.
struct SecretCase {
  const char* text;
  const char* withoutSecrets;
  std::vector<std::string> secrets;
};

TEST(ConnectionString, PasswordsAreDroppedAndCollected) {
  const SecretCase cases[] = {
      {"Provider=MSDASQL;User ID=sa;Password=s3cret;Data Source=dsn", "Provider=MSDASQL;User ID=sa;Data Source=dsn",
       {"s3cret"}},
      {"Driver={X};PWD={a;b};UID=u", "Driver={X};UID=u", {"{a;b}", "a;b"}},
      {"Provider=MSDASQL;Extended Properties=\"DSN=d;PWD=inner\"", "Provider=MSDASQL;Extended Properties=\"DSN=d\"",
       {"inner"}},
      {"Provider=SQLite;Data Source=a.db", "Provider=SQLite;Data Source=a.db", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ado::ConnectionStringWithoutSecrets(c.text), c.withoutSecrets) << c.text;
    EXPECT_EQ(ado::SecretsOf(c.text), c.secrets) << c.text;
  }
}

TEST(ConnectionString, ScrubReplacesEveryOccurrence) {
  EXPECT_EQ(ado::ScrubSecrets("pw is hunter2, again hunter2", {"hunter2"}), "pw is ***, again ***");
  // An empty secret must match nothing, though an empty string can be found at every position.
  EXPECT_EQ(ado::ScrubSecrets("nothing here", {""}), "nothing here");
}

TEST(ConnectionString, OdbcProviderKeysBecomeOdbcKeys) {
  EXPECT_EQ(ado::OdbcConnectionStringOf("Provider=MSDASQL.1;Persist Security Info=False;User ID=u;Password=p;"
                                        "Data Source=mydsn;Initial Catalog=db"),
            "UID=u;PWD=p;DSN=mydsn;DATABASE=db");
  EXPECT_EQ(ado::OdbcConnectionStringOf("Provider=MSDASQL;Extended Properties=\"DRIVER={PG};SERVER=h\""),
            "DRIVER={PG};SERVER=h");
  // The unquoted value ends at the first semicolon; the leftover b has no equals sign and is
  // dropped.
  EXPECT_EQ(ado::OdbcConnectionStringOf("Driver={PG};Pwd=a;b"), "Driver={PG};Pwd=a");
  // Quotes become braces, which keep the semicolon inside the value.
  EXPECT_EQ(ado::OdbcConnectionStringOf("Driver={PG};Pwd=\"x;y\""), "Driver={PG};Pwd={x;y}");
}

TEST(ProcedureName, OnlyIdentifiersPass) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"addup", true},      {"public.addup", true}, {"sp_x$1", true},        {"\"Odd Name\"", true},
               {"", false},          {"a;drop table t", false}, {"a(1)", false},    {"1abc", false},
               {"a..b", false},      {"a.", false},           {"\"a\"\"b\"", false}, {"a b", false},
               {"报表过程", true}};
  for (const auto& c : cases) EXPECT_EQ(ado::IsProcedureName(c.name), c.ok) << c.name;
}

}  // namespace
