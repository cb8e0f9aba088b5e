// Registration with regsvr32 and a scripting host that creates the control by ProgID, each a
// program of its own sharing the test's registry.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "ReportTestSupport.h"
#include "WinReg.h"

namespace {

// Tests registration through separate processes, as an installer and a scripting host would use
// it. RunProgram starts regsvr32 or the host program and returns its exit code and output as an
// Outcome. The tests compare these with exact text and look up the registry with DefaultValue and
// NamedValue. Registering has to come before any script that creates the control by ProgID,
// because the host finds the class through the registry.
struct Outcome {
  int exitCode = -1;
  std::string output;
};

// Runs the command through the shell with stderr folded into stdout, so output holds both. The
// text is read to its end before pclose, since a child with more to say than the pipe holds would
// otherwise block.
Outcome RunProgram(const std::string& commandLine) {
  Outcome outcome;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  // The exit code is still -1 here, which no test expects, so a program that could not be started
  // is never taken for a success.
  if (!pipe) return outcome;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int status = pclose(pipe);
  // WEXITSTATUS only means something after a normal exit. A child ended by a signal is reported as
  // -1.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// Returns a marker, not an empty string, when the lookup fails, because an empty default value is
// a valid result: the Control key is expected to have one.
std::string DefaultValue(const std::string& key) {
  char buffer[1024];
  LONG size = sizeof buffer;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), buffer, &size) != ERROR_SUCCESS) return "<missing>";
  return buffer;
}

// Values that do not fit the 256-byte buffer make the query fail and also come back as
// "<missing>".
std::string NamedValue(const std::string& key, const char* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &handle) != ERROR_SUCCESS) return "<missing>";
  char buffer[256];
  DWORD size = sizeof buffer;
  LSTATUS status = RegQueryValueExA(handle, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS ? buffer : "<missing>";
}

class Registration : public report_test::TempWorld {
 protected:
  Outcome Host(const std::string& script) {
    std::string path = folder_ + "/script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the host opens it. Each call overwrites the previous script.
    std::ofstream(path) << script;
    return RunProgram(std::string(PRENTOLO_HOST_PROGRAM) + " " + path);
  }
};

const char kClassKey[] = "CLSID\\{3F9223A8-3B4E-4C01-A1F2-DEB35CA34E68}";

TEST_F(Registration, RegisterDriveFromTheHostAndUnregister) {
  Outcome registered = RunProgram(std::string(REGSVR32_PROGRAM) + " " + PRENTOLO_LIBRARY);
  // An ASSERT, because nothing after it can work when registration failed.
  ASSERT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_NE(registered.output.find("DllRegisterServer in"), std::string::npos);

  // A null name stands for the key's default value, and the loop below picks the lookup function
  // by it.
  const struct {
    std::string key;
    const char* name;
    std::string value;
  } entries[] = {
      {kClassKey, nullptr, "Prentolo Control"},
      {std::string(kClassKey) + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {std::string(kClassKey) + "\\ProgID", nullptr, "PrentoloControl.Prentolo"},
      {std::string(kClassKey) + "\\MiscStatus\\1", nullptr, "73728"},
      {std::string(kClassKey) + "\\TypeLib", nullptr, "{77317D09-9C04-49D1-A846-4CA2B41241C2}"},
      {std::string(kClassKey) + "\\Version", nullptr, "3.0"},
      {std::string(kClassKey) + "\\Control", nullptr, ""},
      {"PrentoloControl.Prentolo\\CLSID", nullptr, "{3F9223A8-3B4E-4C01-A1F2-DEB35CA34E68}"},
      {"TypeLib\\{77317D09-9C04-49D1-A846-4CA2B41241C2}\\3.0", nullptr, "Prentolo"},
      {"Interface\\{69D86A68-3B79-4612-921E-95C8D5D35352}", nullptr, "IPrentolo"},
      {"Interface\\{8180BFF1-716F-4A0E-B080-A30A9E6AA036}", nullptr, "IPrentoloEvents"},
  };
  for (const auto& entry : entries) {
    std::string got = entry.name ? NamedValue(entry.key, entry.name) : DefaultValue(entry.key);
    EXPECT_EQ(got, entry.value) << entry.key;
  }
  // Only the file name is checked, since the folder depends on where the library was built.
  EXPECT_NE(DefaultValue(std::string(kClassKey) + "\\InprocServer32").find("Prentolo.so"), std::string::npos);

  std::string connection = SqliteConnectionString();
  // The host prints one line for each step that succeeds, and a get shows the value read. Its
  // release prints nothing, so the expected output ends with the CloseADOConnect line.
  Outcome run = Host("new ctl PrentoloControl.Prentolo\n"
                     "call ctl.AddConnectionStr \"" + connection + "\"\n"
                     "get ctl.Caption\n"
                     "call ctl.AddSqlCommand \"select * from shows\"\n"
                     "get ctl.Caption\n"
                     "call ctl.AddSqlCommand \"select title from shows where seats > 200\"\n"
                     "get ctl.Caption\n"
                     "call ctl.ClearAllSqlCommand\n"
                     "get ctl.Caption\n"
                     "call ctl.CloseADOConnect\n"
                     "release ctl\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The whole output is compared, so an extra line fails the test too, including anything written
  // to stderr.
  EXPECT_EQ(run.output,
            "created ctl\n"
            "ok ctl.AddConnectionStr\n"
            "ctl.Caption = 连接数据库成功！\n"
            "ok ctl.AddSqlCommand\n"
            "ctl.Caption = 增加数据集成功！\n"
            "ok ctl.AddSqlCommand\n"
            "ctl.Caption = 增加数据集成功！\n"
            "ok ctl.ClearAllSqlCommand\n"
            "ctl.Caption = T\n"
            "ok ctl.CloseADOConnect\n");

  Outcome removed = RunProgram(std::string(REGSVR32_PROGRAM) + " /u /s " + PRENTOLO_LIBRARY);
  EXPECT_EQ(removed.exitCode, 0);
  EXPECT_EQ(removed.output, "") << "/s is silent";
  // The default value is queried even for the ThreadingModel entry, which is enough here because a
  // removed key fails that lookup whichever value was checked before.
  for (const auto& entry : entries) EXPECT_EQ(DefaultValue(entry.key), "<missing>") << entry.key;
  Outcome gone = Host("new ctl PrentoloControl.Prentolo\n");
  // With the ProgID gone the host must fail with exit code 1 and name the class it could not find.
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_NE(gone.output.find("no class PrentoloControl.Prentolo"), std::string::npos) << gone.output;
}

TEST_F(Registration, RegsvrExitCodes) {
  // Each failure has its own exit code: 1 when no library is named, 3 when the library cannot be
  // loaded, and 4 when it loads but lacks the entry point. The math library serves for the last
  // case because it loads and exports no DllUnregisterServer.
  const struct {
    std::string arguments;
    int exitCode;
    std::string says;
  } cases[] = {
      {"", 1, "Usage"},
      {"/s " + folder_ + "/nothing.so", 3, ""},
      {folder_ + "/nothing.so", 3, "failed to load"},
      {"/u libm.so.6", 4, "DllUnregisterServer was not found"},
  };
  for (const auto& c : cases) {
    Outcome outcome = RunProgram(std::string(REGSVR32_PROGRAM) + " " + c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
    // An empty expectation means that the program must print nothing, which is how the /s case
    // checks that a failed load stays silent while still returning 3.
    if (c.says.empty()) EXPECT_EQ(outcome.output, "") << c.arguments;
    else EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
  }
}

TEST_F(Registration, HostHandsOverARecordsetAndSeesEvents) {
  ASSERT_EQ(RunProgram(std::string(REGSVR32_PROGRAM) + " /s " + PRENTOLO_LIBRARY).exitCode, 0);
  std::string connection = SqliteConnectionString();
  // The host opens the recordset on its own connection, and the control gets it without any
  // AddConnectionStr. FreeReport comes near the end because the last query has to meet a control
  // whose form is gone.
  Outcome run = Host("new ctl PrentoloControl.Prentolo\n"
                     "new rs ADODB.Recordset\n"
                     "call rs.Open \"select title from shows order by id\" \"" + connection + "\"\n"
                     "get rs.RecordCount\n"
                     "call ctl.AddRecordset rs\n"
                     "get ctl.Caption\n"
                     "call ctl.AddRecordset \"not a recordset\"\n"
                     "get ctl.Caption\n"
                     "advise ctl {8180BFF1-716F-4A0E-B080-A30A9E6AA036}\n"
                     "resize ctl 0 0 320 200\n"
                     "call ctl.FreeReport\n"
                     "call ctl.AddSqlCommand \"select 1\"\n"
                     "get ctl.Caption\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Calls print "ok" even when the control turned the argument down, so the caption after each one
  // carries the verdict. The resize gives three events: the permission request with 320, 200 and
  // -1, which is VARIANT_TRUE, then four limits of 0 for none set, then the resize notice without
  // arguments.
  EXPECT_EQ(run.output,
            "created ctl\n"
            "created rs\n"
            "ok rs.Open\n"
            "rs.RecordCount = 2\n"
            "ok ctl.AddRecordset\n"
            "ctl.Caption = 增加数据集成功！\n"
            "ok ctl.AddRecordset\n"
            "ctl.Caption = 传入的对象不是ADO对象！\n"
            "advised ctl\n"
            "ctl event 1 320 200 -1\n"
            "ctl event 3 0 0 0 0\n"
            "ctl event 16\n"
            "ok ctl.FreeReport\n"
            "ok ctl.AddSqlCommand\n"
            // The freed form is said, not passed over as if the query had been added.
            "ctl.Caption = 报表窗体已释放，请重新创建控件！\n");
}

}  // namespace
