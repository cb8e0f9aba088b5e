/*
 * Points the emulated network interface folder at a temporary tree and checks the text
 * GetAdapterMac leaves, first with no interfaces and then with two.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "AdapterMac.h"
#include "nb30.h"

TEST(AdapterMac, FormatsTheFirstAdapterOrGivesNothing) {
  char pattern[] = "/tmp/mac-XXXXXX";
  std::string root = mkdtemp(pattern);
  winlayer::SetNetworkInterfaceFolder(root);
  CString mac = "stale";
  GetAdapterMac(mac);
  EXPECT_EQ(std::string(mac), "");
  // eth1 is made before eth0, so an answer taken in creation order would fail the check.
  for (const char* name : {"eth1", "eth0"}) {
    mkdir((root + "/" + name).c_str(), 0755);
    std::ofstream(root + "/" + name + "/type") << "1\n";
  }
  std::ofstream(root + "/eth0/address") << "00:1a:2b:3c:4d:5e\n";
  std::ofstream(root + "/eth1/address") << "a4:5e:60:01:02:03\n";
  GetAdapterMac(mac);
  EXPECT_EQ(std::string(mac), "00-1A-2B-3C-4D-5E");
  winlayer::SetNetworkInterfaceFolder("");
  std::system(("rm -rf '" + root + "'").c_str());
}
