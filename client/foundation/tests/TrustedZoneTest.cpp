/*
 * Checks how the host is cut out of a server URL and how it ends up in the registry's zone keys.
 * Two plain tests cover the string helpers; the fixture test calls AddServerToTrustedZone with
 * several URLs and reads the results back through Dword and Text. Those calls build on the same
 * keys, so their order matters: the range written first must outlast the named hosts and is
 * replaced only by the IPv6 address.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "StartupTexts.h"
#include "TrustedZone.h"
#include "WinReg.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zone-XXXXXX";
    root_ = mkdtemp(pattern);
    setenv("WINLAYER_HOME", root_.c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  static bool Dword(const std::string& key, const char* name, DWORD* value) {
    HKEY handle = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, key.c_str(), &handle) != ERROR_SUCCESS) return false;
    DWORD size = sizeof(*value), type = 0;
    LSTATUS status = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS && type == REG_DWORD;
  }
  static std::string Text(const std::string& key, const char* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, key.c_str(), &handle) != ERROR_SUCCESS) return "<no key>";
    // The zero fill ends a shorter text even if it was stored without a terminator. A value over
    // 260 bytes fails the query and reads as "<no value>".
    char value[260] = {};
    DWORD size = sizeof(value), type = 0;
    LSTATUS status = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? value : "<no value>";
  }
  std::string root_;
};

}  // namespace

TEST(TrustedZone, CutsTheHostOutOfTheUrl) {
  struct Case {
    const char* url;
    const char* host;
  } cases[] = {
      {"http://192.168.1.20:8080/boxoffice/main", "192.168.1.20"},
      {"http://tickets.example.com/boxoffice", "tickets.example.com"},
      {"https://localhost:18080/boxoffice", "localhost"},
      {"http://[::1]:18080/boxoffice", "[::1]"},
      {"10.0.0.5/boxoffice", "10.0.0.5"},
      {"", ""},
  };
  // A port is dropped, but colons inside square brackets belong to the host, and a URL without a
  // scheme still gives its host.
  for (const auto& c : cases) EXPECT_EQ(HostOfUrl(c.url), c.host) << c.url;
}

TEST(TrustedZone, TellsDecimalNumbers) {
  struct Case {
    const char* text;
    int result;
  } cases[] = {{"-12.5", 1}, {"42", 1}, {"192.168", 1}, {"1.2.3", 0}, {".", 0}, {"-", 0}, {"abc", 0}, {"", 0},
               {"12a", 0}, {"www", 0}};
  // At most one dot is allowed, so "192.168" is a number and "1.2.3" is not.
  for (const auto& c : cases) EXPECT_EQ(IsDecimalNumber(c.text), c.result) << c.text;
}

TEST_F(Registry, NumericHostsGoToTheRangeAndNamesToTheirDomain) {
  DWORD value = 99;
  AddServerToTrustedZone("http://192.168.1.20:8080/boxoffice");
  EXPECT_EQ(Text(kTrustedRangeKey, kZoneRangeValue), "192.168.1.20");
  ASSERT_TRUE(Dword(kTrustedRangeKey, kZoneSchemeValue, &value));
  EXPECT_EQ(value, 2u);
  AddServerToTrustedZone("http://tickets.example.com/boxoffice");
  // The last two labels form the domain key and the rest its subkey: tickets.example.com becomes
  // example.com\tickets.
  ASSERT_TRUE(Dword(std::string(kTrustedDomainsKey) + "example.com\\tickets", kZoneSchemeValue, &value));
  EXPECT_EQ(value, 2u);
  // Numeric only when both halves are numbers: a numeric first half before a name, and a name
  // before a numeric domain, are names; the range keeps the numeric host.
  AddServerToTrustedZone("http://10.20.tickets.com/boxoffice");
  ASSERT_TRUE(Dword(std::string(kTrustedDomainsKey) + "tickets.com\\10.20", kZoneSchemeValue, &value));
  AddServerToTrustedZone("http://tickets.192.168/boxoffice");
  ASSERT_TRUE(Dword(std::string(kTrustedDomainsKey) + "192.168\\tickets", kZoneSchemeValue, &value));
  EXPECT_EQ(Text(kTrustedRangeKey, kZoneRangeValue), "192.168.1.20");
  // A bare name and an IPv6 literal are handled too.
  AddServerToTrustedZone("http://localhost:18080/boxoffice");
  // With no dot to split at, the whole name is the key and there is no subkey.
  EXPECT_TRUE(Dword(std::string(kTrustedDomainsKey) + "localhost", kZoneSchemeValue, &value));
  AddServerToTrustedZone("http://[::1]:18080/boxoffice");
  EXPECT_EQ(Text(kTrustedRangeKey, kZoneRangeValue), "::1");
  for (const char* action : kTrustedZoneActions) {
    ASSERT_TRUE(Dword(kTrustedZoneSettingsKey, action, &value)) << action;
    EXPECT_EQ(value, 0u);
  }
  ASSERT_TRUE(Dword(kZoneExtraKey, kZoneExtraValue, &value));
  EXPECT_EQ(value, 3u);
}
