/*
 * Answers three adapter commands from a folder of network interfaces. Netbios rereads that folder
 * on each call with a command block, builds the sorted adapter list, and takes an adapter's
 * position in it as its number. The reset marks in g_reset outlive a call and follow the same
 * positions, so an adapter must be reset before its address can be read. One mutex guards the
 * folder and the marks.
 */
#include "nb30.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lock;
std::string g_folder = "/sys/class/net";
// Adapters reset since the last enumeration.
std::vector<bool> g_reset;

struct Adapter {
  std::string name;
  std::array<UCHAR, 6> address;
};

// A file that cannot be opened gives an empty line, which fails the type and address checks, so
// such an interface is skipped.
std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

bool ParseAddress(const std::string& text, std::array<UCHAR, 6>& address) {
  unsigned b[6];
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6) return false;
  bool any = false;
  for (int i = 0; i < 6; ++i) {
    address[i] = static_cast<UCHAR>(b[i]);
    any = any || b[i] != 0;
  }
  return any;
}

// Ethernet-like interfaces with a hardware address, in name order (a stable "first adapter").
std::vector<Adapter> Adapters(const std::string& folder) {
  std::vector<Adapter> adapters;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return adapters;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "lo") continue;
    std::string base = folder + "/" + name;
    // Type 1 is Ethernet; loopback, tunnels and the like have other types.
    if (ReadLine(base + "/type") != "1") continue;
    Adapter adapter{name, {}};
    if (!ParseAddress(ReadLine(base + "/address"), adapter.address)) continue;
    adapters.push_back(adapter);
  }
  closedir(dir);
  // readdir promises no order, and the position becomes the adapter number that callers send back.
  std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.name < b.name; });
  // At most 254 adapters keeps the count within one byte.
  if (adapters.size() > MAX_LANA) adapters.resize(MAX_LANA);
  return adapters;
}

UCHAR Finish(PNCB ncb, UCHAR code) {
  ncb->ncb_retcode = code;
  ncb->ncb_cmd_cplt = code;
  return code;
}

}  // namespace

UCHAR Netbios(PNCB ncb) {
  if (!ncb) return NRC_ILLCMD;
  std::lock_guard<std::mutex> lock(g_lock);
  std::vector<Adapter> adapters = Adapters(g_folder);
  // Marks are held by position, so a changed adapter count drops all of them and each adapter
  // needs a new reset.
  if (g_reset.size() != adapters.size()) g_reset.assign(adapters.size(), false);
  switch (ncb->ncb_command) {
    case NCBENUM: {
      if (!ncb->ncb_buffer || ncb->ncb_length < 1) return Finish(ncb, NRC_BUFLEN);
      // One byte goes to the count: two adapters need three bytes, and a length of 2 leaves room
      // for 1, so the call fails with nothing written.
      size_t room = std::min<size_t>(ncb->ncb_length - 1, adapters.size());
      if (room < adapters.size()) return Finish(ncb, NRC_BUFLEN);
      ncb->ncb_buffer[0] = static_cast<UCHAR>(adapters.size());
      for (size_t i = 0; i < adapters.size(); ++i) ncb->ncb_buffer[1 + i] = static_cast<UCHAR>(i);
      return Finish(ncb, NRC_GOODRET);
    }
    case NCBRESET:
      if (ncb->ncb_lana_num >= adapters.size()) return Finish(ncb, NRC_BRIDGE);
      g_reset[ncb->ncb_lana_num] = true;
      return Finish(ncb, NRC_GOODRET);
    case NCBASTAT: {
      if (ncb->ncb_lana_num >= adapters.size()) return Finish(ncb, NRC_BRIDGE);
      if (!g_reset[ncb->ncb_lana_num]) return Finish(ncb, NRC_ENVNOTDEF);
      if (!ncb->ncb_buffer || ncb->ncb_length < sizeof(ADAPTER_STATUS)) return Finish(ncb, NRC_BUFLEN);
      // Filled locally and then copied, because the caller's byte buffer need not be aligned for
      // the structure.
      ADAPTER_STATUS status;
      std::memset(&status, 0, sizeof(status));
      std::memcpy(status.adapter_address, adapters[ncb->ncb_lana_num].address.data(), 6);
      status.rev_major = 3;
      std::memcpy(ncb->ncb_buffer, &status, sizeof(status));
      return Finish(ncb, NRC_GOODRET);
    }
    default:
      return Finish(ncb, NRC_ILLCMD);
  }
}

namespace winlayer {
void SetNetworkInterfaceFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_folder = folder.empty() ? "/sys/class/net" : folder;
  g_reset.clear();
}
}  // namespace winlayer
