/*
 * Runs Netbios against made-up interface folders and once against the system's own. The fixture
 * makes a temporary root and points the layer at it, Add writes the type and address files of one
 * interface, and RunCommand sends a single command. The folder setting is global to the process,
 * so TearDown sets it again before the root is deleted.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "nb30.h"

namespace {

class Interfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/netif-XXXXXX";
    root_ = mkdtemp(pattern);
    winlayer::SetNetworkInterfaceFolder(root_);
  }
  void TearDown() override {
    winlayer::SetNetworkInterfaceFolder("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  void Add(const std::string& name, const std::string& type, const std::string& address) {
    mkdir((root_ + "/" + name).c_str(), 0755);
    std::ofstream(root_ + "/" + name + "/type") << type << "\n";
    std::ofstream(root_ + "/" + name + "/address") << address << "\n";
  }
  std::string root_;
};

// Each call uses a fresh block, so a reset carries over to a later command only through the
// layer's own marks.
UCHAR RunCommand(UCHAR command, UCHAR lana, void* buffer, WORD length) {
  NCB ncb;
  std::memset(&ncb, 0, sizeof(ncb));
  ncb.ncb_command = command;
  ncb.ncb_lana_num = lana;
  ncb.ncb_buffer = static_cast<UCHAR*>(buffer);
  ncb.ncb_length = length;
  std::memcpy(ncb.ncb_callname, "*               ", NCBNAMSZ);
  return Netbios(&ncb);
}

}  // namespace

TEST_F(Interfaces, EnumeratesEthernetAdaptersWithAnAddressInNameOrder) {
  Add("lo", "772", "00:00:00:00:00:00");
  Add("wlan0", "1", "a4:5e:60:01:02:03");
  Add("eth1", "1", "00:1a:2b:3c:4d:5e");
  Add("tun0", "65534", "");
  Add("dummy", "1", "00:00:00:00:00:00");
  LANA_ENUM lanas;
  ASSERT_EQ(RunCommand(NCBENUM, 0, &lanas, sizeof(lanas)), NRC_GOODRET);
  // Only eth1 and wlan0 count, and eth1 sorts first, so lana[0] is eth1 although wlan0 was added
  // earlier.
  ASSERT_EQ(lanas.length, 2);
  // Reading an address before a reset fails, as on the original platform.
  unsigned char buffer[600];
  EXPECT_NE(RunCommand(NCBASTAT, lanas.lana[0], buffer, sizeof(buffer)), NRC_GOODRET);
  ASSERT_EQ(RunCommand(NCBRESET, lanas.lana[0], nullptr, 0), NRC_GOODRET);
  ASSERT_EQ(RunCommand(NCBASTAT, lanas.lana[0], buffer, sizeof(buffer)), NRC_GOODRET);
  ADAPTER_STATUS status;
  std::memcpy(&status, buffer, sizeof(status));
  const UCHAR eth1[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  EXPECT_EQ(std::memcmp(status.adapter_address, eth1, 6), 0);
  // The earlier reset still holds here, so the short buffer is what gets reported.
  EXPECT_EQ(RunCommand(NCBASTAT, lanas.lana[0], buffer, 10), NRC_BUFLEN);
  EXPECT_NE(RunCommand(NCBRESET, 7, nullptr, 0), NRC_GOODRET);
  EXPECT_EQ(RunCommand(0x99, 0, nullptr, 0), NRC_ILLCMD);
}

TEST_F(Interfaces, AMachineWithoutAdaptersEnumeratesNone) {
  Add("lo", "772", "00:00:00:00:00:00");
  LANA_ENUM lanas;
  ASSERT_EQ(RunCommand(NCBENUM, 0, &lanas, sizeof(lanas)), NRC_GOODRET);
  EXPECT_EQ(lanas.length, 0);
  EXPECT_NE(RunCommand(NCBRESET, 0, nullptr, 0), NRC_GOODRET);
}

// Adapters differ between machines, so only the return code is checked.
TEST(RealInterfaces, AnswerWithoutFailing) {
  LANA_ENUM lanas;
  NCB ncb;
  std::memset(&ncb, 0, sizeof(ncb));
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = reinterpret_cast<UCHAR*>(&lanas);
  ncb.ncb_length = sizeof(lanas);
  EXPECT_EQ(Netbios(&ncb), NRC_GOODRET);
}
