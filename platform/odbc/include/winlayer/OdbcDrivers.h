// The layer's ODBC drivers: the one built-in driver and the list the installer reports, which
// tests may change (hide the driver, add others, make the list long).
#pragma once

#include <string>
#include <vector>

namespace winlayer {

// The spreadsheet driver: text tables in memory, written at the connection's end as an Office
// Open XML workbook at the path its connection names (DBQ), into a new file beside it that is
// renamed over it when complete.
inline constexpr char kSpreadsheetOdbcDriver[] = "Excel Driver (*.xlsx)";

struct OdbcDriverEntry {
  std::string name;
  bool spreadsheet = false;  // a name that opens the spreadsheet driver; others cannot be loaded
};

// The drivers in the order the installer lists them; by default the spreadsheet driver alone.
void SetInstalledOdbcDrivers(std::vector<OdbcDriverEntry> drivers);
void ResetInstalledOdbcDrivers();
std::vector<OdbcDriverEntry> InstalledOdbcDrivers();

}  // namespace winlayer
