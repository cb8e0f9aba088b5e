// The spreadsheet driver's connection text as the database class hands it over. Whatever pairs
// it reads must come back unchanged when every value is written braced, '}' doubled, as the
// seat list's export writes the driver name and the workbook's path.
#include <cstdlib>
#include <map>

#include "Driver.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<std::string, std::string> pairs;
  winlayer::odbc::DriverError error;
  if (!winlayer::odbc::ParseConnectText(fuzz::Text(data, size), &pairs, &error)) {
    if (error.state.empty() || error.message.empty()) std::abort();
    return 0;
  }
  std::string again;
  for (const auto& [key, value] : pairs) {
    // A key is what stood before its '=', trimmed and in upper case.
    if (key.empty() || key.find_first_of("=;") != std::string::npos || key.front() == ' ' || key.back() == ' ' ||
        key.front() == '\t' || key.back() == '\t')
      std::abort();
    for (char c : key)
      if (c >= 'a' && c <= 'z') std::abort();
    again += key + "={";
    for (char c : value) again += c == '}' ? std::string("}}") : std::string(1, c);
    again += "};";
  }
  std::map<std::string, std::string> reread;
  if (!winlayer::odbc::ParseConnectText(again, &reread, &error) || reread != pairs) std::abort();
  return 0;
}
