// The print replies as the print dialog reads them: the job reply's template cut between its
// markers (only a closing marker after the opening one counts), its thirteen values and two
// lists, the device reply's thirty values, and how list texts are cut.
#include <gtest/gtest.h>

#include "PrintProtocol.h"
#include "PrintReplies.h"
#include "PrintTexts.h"
#include "WinProfile.h"
#include "ReplyTexts.h"
#include "TicketPrintDlg.h"

namespace {

std::string JobValues(const std::string& numbers, const std::string& codes) {
  std::string xml = "<job>";
  for (int k = 0; k < 13; ++k) {
    std::string path = kPrintReplyPaths[k];
    std::string value = k == 10 ? numbers : k == 12 ? codes : "v" + std::to_string(k);
    xml += "<" + path.substr(path.rfind('/') + 1) + " " + kPrintValueAttr + "=\"" + value + "\"/>";
  }
  return xml + "</job>";
}

TEST(PrintReplies, TheJobReplyKeepsItsTemplateValuesAndLists) {
  const std::string tpl = "<gridoc><items><item value=\"池座\"/></items></gridoc>";
  CPrintJobReply reply;
  ASSERT_TRUE(reply.Parse(std::string(kReplyPrologue) + tpl + JobValues("T1;;T2;;T3;;", "C1;;C2;;")));
  EXPECT_EQ(tpl, reply.templateDocument);
  EXPECT_EQ("v4", reply.field[4]);
  EXPECT_EQ("v11", reply.field[11]);
  EXPECT_EQ((std::list<std::string>{"T1", "T2", "T3"}), reply.list1);
  EXPECT_EQ((std::list<std::string>{"C1", "C2"}), reply.list2);

  struct Case {
    std::string body;
    bool parsed;
    bool templateKept;
  } cases[] = {
      {JobValues("", ""), false, false},                                       // no template
      {"</gridoc>" + JobValues("", "") + "<gridoc>", false, false},            // closing marker first
      {"</gridoc><gridoc><items/>" + JobValues("", ""), false, false},         // no closing marker after it
      {tpl + "<job><order v=\"x\"", false, true},                              // values that do not load
      {tpl + "<job/>", true, true},                                             // values missing: empty
  };
  for (const Case& c : cases) {
    CPrintJobReply r;
    EXPECT_EQ(c.parsed, r.Parse(c.body)) << c.body;
    EXPECT_EQ(c.templateKept, !r.templateDocument.empty()) << c.body;
    EXPECT_EQ("", r.field[4]);
    EXPECT_TRUE(r.list1.empty());
  }
}

TEST(PrintReplies, ListTextsAreCutAtTheirSeparatorKeepingWhatFollowsTheLast) {
  struct Case {
    const char* text;
    std::list<std::string> entries;
  } cases[] = {
      {"A;;B;;C;;", {"A", "B", "C"}},
      {"A;;B;;C", {"A", "B", "C"}},  // the server left the last separator out
      {"A", {"A"}},
      {"", {}},
      {";;;;", {"", ""}},
      {"A;B;;", {"A;B"}},
  };
  for (const Case& c : cases) {
    std::list<std::string> list = {"kept"};
    SplitPrintList(c.text, &list);
    list.pop_front();
    EXPECT_EQ(c.entries, list) << c.text;
  }
}

TEST(PrintReplies, TheDeviceReplyReadsItsThirtyFieldsByTheirPaths) {
  std::string xml = std::string(kReplyPrologue) + "<job><show t=\"S\"/><codekey t=\"K\"/><numbers t=\"T1;;T2;;\"/>"
                    "<f><area t=\"{T 1 1 3}[V]\"/><code t=\"{C 1 9 5}[V]\"/></f><dev><setup t=\"font=Sans\\ntitle=x\"/>"
                    "<width t=\"90\"/></dev></job>";
  CDevicePrintReply reply;
  ASSERT_TRUE(reply.Parse(xml));
  EXPECT_EQ("S", reply.field[0]);
  EXPECT_EQ("K", reply.field[4]);
  EXPECT_EQ("{T 1 1 3}[V]", reply.field[5]);
  EXPECT_EQ("font=Sans\\ntitle=x", reply.field[18]);
  EXPECT_EQ("90", reply.field[19]);
  EXPECT_EQ("{C 1 9 5}[V]", reply.field[28]);
  EXPECT_EQ("", reply.field[23]);
  EXPECT_EQ((std::list<std::string>{"T1", "T2"}), reply.list);
  CDevicePrintReply broken;
  EXPECT_FALSE(broken.Parse("设备数据 <not xml"));
  for (const std::string& field : broken.field) EXPECT_EQ("", field);
}

TEST(PrintReplies, ReplaceAllDoesNotRescanWhatItPutIn) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"[V] und [V]", "[V]", "x", "x und x"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"票\\s价", "\\s", " ", "票 价"},
      {"none", "", "x", "none"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, CTicketPrintDlg::ReplaceAll(c.text, c.from, c.to)) << c.text;
}

TEST(PrintReplies, TheProgressStepIsAThousandthAWholeTicketAtLeastOne) {
  struct Case {
    size_t tickets;
    long step;
  } cases[] = {{1, 1000}, {3, 333}, {1000, 1}, {2000, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.step, CTicketPrintDlg::ProgressStep(c.tickets)) << c.tickets;
}

}  // namespace

namespace {

// The installed settings file names the keys the print dialog reads, and prints in grid mode.
TEST(PrintReplies, TheInstalledPrintSettingsChooseGridMode) {
  char mode[64] = {}, device[64] = "unset";
  GetPrivateProfileStringA(kPrintSection, kPrintModeKey, "", mode, sizeof mode, QNSETPRINT_FILE);
  GetPrivateProfileStringA(kPrintSection, kPrintDeviceKey, "unset", device, sizeof device, QNSETPRINT_FILE);
  EXPECT_STREQ("0", mode);
  EXPECT_STREQ("", device);
}

}  // namespace
