// Which device stands behind COMn.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "PathMap.h"
#include "WinComm.h"

namespace winlayer {
namespace {

// Function-local statics are built on first use, so the mutex and the map also work during static
// initialisation elsewhere.
std::mutex& OverridesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Touch the map only with OverridesMutex held.
std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

// comm.conf: one "COMn=/dev/..." a line; '#' starts a comment.
std::string DeviceFromSettingsFile(int portNumber) {
  std::ifstream file(DataFolder() + "/comm.conf");
  std::string line;
  while (std::getline(file, line)) {
    line = Trim(line.substr(0, line.find('#')));
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Running the key through CommPortNumber lets com3 stand for COM3; a key that is no port name
    // gives 0. The first matching line wins.
    if (CommPortNumber(Trim(line.substr(0, equals)).c_str()) == portNumber) return Trim(line.substr(equals + 1));
  }
  return {};
}

}  // namespace

// Looks in this order: a path set by SetCommDevicePath, the WINLAYER_COMn environment variable,
// comm.conf, then the default. An empty variable counts as unset.
std::string CommDevicePath(int portNumber) {
  {
    std::lock_guard<std::mutex> lock(OverridesMutex());
    auto found = Overrides().find(portNumber);
    if (found != Overrides().end()) return found->second;
  }
  const std::string variable = "WINLAYER_COM" + std::to_string(portNumber);
  if (const char* value = std::getenv(variable.c_str()); value && *value) return value;
  std::string configured = DeviceFromSettingsFile(portNumber);
  if (!configured.empty()) return configured;
  // COM numbers start at 1 and ttyS numbers at 0, so COM3 is /dev/ttyS2.
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

void SetCommDevicePath(int portNumber, const std::string& devicePath) {
  std::lock_guard<std::mutex> lock(OverridesMutex());
  // An empty path removes the override, so lookups fall through to the other sources.
  if (devicePath.empty()) {
    Overrides().erase(portNumber);
  } else {
    Overrides()[portNumber] = devicePath;
  }
}

}  // namespace winlayer
