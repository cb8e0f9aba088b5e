// The ticket printing controls as the print dialog meets them: registered by their own
// DllRegisterServer, created by ProgID through the layer's registry, and called by dispatch
// number. The code control's kinds and its keyed tail (checked against OpenSSL), the print target
// from its settings file, and the ticket device's whole session: its status texts, its failure
// settings, PDF pages read back with pdftotext, and jobs handed to the print service (a
// stand-in lp on the PATH that keeps what it is given).
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "../latticor/tests/DispatchCall.h"
#include "WinBase.h"
#include "WinNls.h"
#include "objbase.h"
#include "olectl.h"

using namespace latticor_test;

namespace {

namespace fs = std::filesystem;

constexpr DISPID kOpen = 0x60030026, kQuery = 0x60030027, kSetup = 0x60030028, kPrint = 0x60030029;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

class TicketPrintControls : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ticket-controls-XXXXXX";
    home_ = mkdtemp(pattern);
    setenv("WINLAYER_HOME", home_.c_str(), 1);
    setenv("WINLAYER_PRINT_FOLDER", (home_ / "printed").c_str(), 1);
    setenv("DEVICOR_SETTINGS", (home_ / "devicor.ini").c_str(), 1);
    setenv("TARGETOR_SETTINGS", (home_ / "targetor.ini").c_str(), 1);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    for (const char* file : {CODEXEL_FILE, DEVICOR_FILE, TARGETOR_FILE}) {
      HMODULE module = LoadLibraryA(file);
      ASSERT_NE(nullptr, module) << file;
      auto entry = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(
          reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
      ASSERT_TRUE(entry && entry() == S_OK) << file;
    }
  }
  void TearDown() override {
    for (IDispatch* d : made_) d->Release();
    CoUninitialize();
    for (const char* name : {"WINLAYER_PRINT_FOLDER", "DEVICOR_SETTINGS", "TARGETOR_SETTINGS", "WINLAYER_HOME"})
      unsetenv(name);
    fs::remove_all(home_);
  }
  IDispatch* Make(const char* progId) {
    CLSID clsid = {};
    EXPECT_EQ(S_OK, CLSIDFromProgID(winlayer::Utf8ToUtf16(progId).c_str(), &clsid)) << progId;
    IDispatch* control = nullptr;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                     reinterpret_cast<void**>(&control)))
        << progId;
    if (control) made_.push_back(control);
    return control;
  }
  void Settings(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  std::vector<fs::path> Pdfs(const fs::path& folder) {
    std::vector<fs::path> found;
    if (fs::exists(folder))
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".pdf") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  }
  // Opens, queries and sets up a device; the statuses joined by " / ".
  std::string Prepare(IDispatch* device, const std::string& setting = "") {
    std::string open = Method(device, kOpen, {setting}).Text();
    std::string data = open.size() > 3 ? open.substr(3) : "";
    return open + " / " + Method(device, kQuery).Text() + " / " +
           Method(device, kSetup, {"font=Sans\ntitle=演出票", 90, 50, 2, 1, "N", data}).Text();
  }

  fs::path home_;
  std::vector<IDispatch*> made_;
};

TEST_F(TicketPrintControls, TheCodeControlRendersWhatItsKindCarriesAndDerivesAKeyedTail) {
  IDispatch* code = Make("Codexel.CodeCtrl.1");
  ASSERT_NE(nullptr, code);
  EXPECT_EQ(2, Get(code, 5).Long());  // printable text unless told otherwise
  struct Case {
    short kind;
    const char* text;
    const char* form;
    const char* rendered;
  } cases[] = {
      {2, "T0001|S1*D*O*A*12|480|9F", "bars", "T0001|S1*D*O*A*12|480|9F"},
      {2, "池座", "bars", ""},          // no bars for what the kind cannot carry
      {2, "", "bars", ""},
      {2, "ABC", "picture", ""},        // only bars are drawn
      {1, "0123456789", "bars", "0123456789"},
      {1, "12A", "bars", ""},
  };
  for (const Case& c : cases) {
    VARIANT kind;
    VariantInit(&kind);
    kind.vt = VT_I2;
    kind.iVal = c.kind;
    EXPECT_EQ(S_OK, Put(code, 5, Arg(kind)));
    EXPECT_EQ(S_OK, Put(code, DISPID_TEXT, c.text));
    EXPECT_EQ(c.text, Get(code, DISPID_TEXT).Text());
    EXPECT_EQ(c.rendered, Method(code, 7, {c.form}).Text()) << c.text;
  }
  for (const char* key : {"K-SES-1001", ""}) {
    std::string base = "T0001|S1*D*O*A*12|480";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key, static_cast<int>(std::strlen(key)), reinterpret_cast<const unsigned char*>(base.data()),
         base.size(), digest, &length);
    char expected[9];
    std::snprintf(expected, sizeof expected, "%02X%02X%02X%02X", digest[0], digest[1], digest[2], digest[3]);
    EXPECT_EQ(expected, Method(code, 8, {base, key}).Text());
  }
  EXPECT_NE(Method(code, 8, {"A", "k"}).Text(), Method(code, 8, {"B", "k"}).Text());
  // Calls that cannot be made answer, and never throw.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Method(code, 8, {"only the base"}).hr);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Method(code, 99).hr);
}

TEST_F(TicketPrintControls, ThePrintTargetComesFromItsSettingsFile) {
  IDispatch* target = Make("Targetor.PrintTarget.1");
  ASSERT_NE(nullptr, target);
  EXPECT_EQ("", Method(target, 5).Text());
  Settings(home_ / "targetor.ini", "[Target]\nPrinter=Box_Office_1\n");
  EXPECT_EQ("Box_Office_1", Method(target, 5).Text());
}

TEST_F(TicketPrintControls, TheDevicePrintsEachTicketAsAPageOfItsSessionsPdf) {
  IDispatch* device = Make("Devicor.TicketPrinter.1");
  ASSERT_NE(nullptr, device);
  EXPECT_EQ("1设备没有打开", Method(device, kPrint, {"{T 5 5 4}too early"}).Text());
  EXPECT_EQ("000PDF / 0就绪 / 0设置完成", Prepare(device));
  for (const char* ticket : {"{T 5 5 4}天鹅湖{T 5 14 3}池座 30排 10号{C 5 22 8}T0001|S1*D|480|9F{E}",
                             "{T 5 5 4}天鹅湖{T 5 14 3}池座 30排 11号{C 5 22 8}T0002|S1*D|480|3C{E}"})
    EXPECT_EQ("0已打印", Method(device, kPrint, {ticket}).Text());
  // Until the device is opened again or released, the session's file is not complete.
  EXPECT_TRUE(Pdfs(home_ / "printed").empty());
  EXPECT_EQ("000PDF", Method(device, kOpen, {""}).Text());
  std::vector<fs::path> pdfs = Pdfs(home_ / "printed");
  ASSERT_EQ(1u, pdfs.size());
  EXPECT_NE(std::string::npos, Output("pdfinfo '" + pdfs[0].string() + "'").find("Pages:           2"));
  EXPECT_NE(std::string::npos, Output("pdfinfo '" + pdfs[0].string() + "'").find("演出票"));
  std::string page2 = Output("pdftotext -f 2 -l 2 '" + pdfs[0].string() + "' -");
  EXPECT_NE(std::string::npos, page2.find("天鹅湖")) << page2;
  EXPECT_NE(std::string::npos, page2.find("池座 30排 11号")) << page2;
  EXPECT_NE(std::string::npos, page2.find("T0002|S1*D|480|3C")) << page2;
  EXPECT_EQ(std::string::npos, page2.find("10号")) << "one ticket a page";
  // A page is 90 x 50 mm as set up (255 x 142 points).
  EXPECT_NE(std::string::npos, Output("pdfinfo '" + pdfs[0].string() + "'").find("255.118 x 141.732"));
}

TEST_F(TicketPrintControls, TheDeviceFailsAsItsSettingsSay) {
  struct Case {
    const char* settings;
    const char* prepared;
    const char* tickets;  // the statuses of three tickets
  } cases[] = {
      {"[Device]\nFail=open\nMessage=没有连接\n", "1没有连接 / 1设备没有打开 / 1设备没有打开", "1 1 1"},
      {"[Device]\nFail=query\n", "000PDF / 1打印机没有响应 / 0设置完成", "0 0 0"},
      {"[Device]\nFail=setup\nMessage=缺纸\n", "000PDF / 0就绪 / 1缺纸", "0 0 0"},
      {"[Device]\nFailTicket=2\nMessage=卡纸\n", "000PDF / 0就绪 / 0设置完成", "0 1 0"},
      {"[Device]\nSilent=1\n", " /  / ", "  "},
  };
  for (const Case& c : cases) {
    Settings(home_ / "devicor.ini", c.settings);
    IDispatch* device = Make("Devicor.TicketPrinter.1");
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(c.prepared, Prepare(device)) << c.settings;
    std::string statuses;
    for (int i = 0; i < 3; ++i) statuses += (i ? " " : "") + Method(device, kPrint, {"{T 1 1 3}票"}).Text().substr(0, 1);
    EXPECT_EQ(c.tickets, statuses) << c.settings;
  }
  // What the set-up is given is checked.
  Settings(home_ / "devicor.ini", "");
  IDispatch* device = Make("Devicor.TicketPrinter.1");
  EXPECT_EQ("000PDF", Method(device, kOpen, {""}).Text());
  EXPECT_EQ("1设备数据不符", Method(device, kSetup, {"", 80, 50, 0, 0, "N", "PD"}).Text());
  EXPECT_EQ("1纸张尺寸无效", Method(device, kSetup, {"", 19, 50, 0, 0, "N", "PDF"}).Text());
  EXPECT_EQ("1打印方向无效", Method(device, kSetup, {"", 80, 50, 0, 0, "X", "PDF"}).Text());
  EXPECT_EQ("0设置完成", Method(device, kSetup, {"", 80, 50, 0, 0, "R", "PDF"}).Text());
  EXPECT_EQ("1打印机名称无效", Method(device, kOpen, {"-d other"}).Text());
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Method(device, kSetup, {"", 80}).hr);
}

TEST_F(TicketPrintControls, ANamedPrinterGetsEachTicketAsAJobOfThePrintService) {
  unsetenv("WINLAYER_PRINT_FOLDER");
  fs::path bin = home_ / "bin", jobs = home_ / "jobs";
  fs::create_directories(bin);
  fs::create_directories(jobs);
  std::ofstream(bin / "lp") << "#!/bin/sh\n"
                               "echo \"$@\" >> '" << (jobs / "args").string() << "'\n"
                               "[ \"$3\" = Offline ] && exit 1\n"
                               "for last; do :; done\n"
                               "cp \"$last\" '" << jobs.string() << "'/job-$(ls '" << jobs.string() << "' | wc -l).pdf\n";
  fs::permissions(bin / "lp", fs::perms::owner_all);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  IDispatch* device = Make("Devicor.TicketPrinter.1");
  EXPECT_EQ("000CUPS:Ticket_1 / 0就绪 / 0设置完成", Prepare(device, "Ticket_1"));
  EXPECT_EQ("0已打印", Method(device, kPrint, {"{T 5 5 4}第一张"}).Text());
  EXPECT_EQ("0已打印", Method(device, kPrint, {"{T 5 5 4}第二张"}).Text());
  EXPECT_EQ("000CUPS:Offline", Method(device, kOpen, {"Offline"}).Text());
  EXPECT_EQ("1打印服务没有接受：the print service refused the job for Offline",
            Method(device, kPrint, {"{T 5 5 4}第三张"}).Text());
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(Pdfs(home_ / "printed").empty());
  std::vector<fs::path> sent = Pdfs(jobs);
  ASSERT_EQ(2u, sent.size());
  EXPECT_NE(std::string::npos, Output("pdftotext '" + sent[1].string() + "' -").find("第二张"));
  std::ifstream args(jobs / "args");
  std::string first;
  std::getline(args, first);
  EXPECT_EQ(0u, first.find("-s -d Ticket_1 /tmp/devicor-ticket-")) << first;
}

}  // namespace
