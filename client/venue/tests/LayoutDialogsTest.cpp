// The move and copy dialogs' remembered values in the local settings file, and the editor and the
// seat edit dialog against a server whose replies the test writes: what a broken or hostile
// reply does, what a cancelled load leaves, and how the seat edit dialog walks its lists.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LatticorIds.h"
#include "LayoutFixture.h"
#include "LayoutProtocol.h"
#include "LocalSettings.h"
#include "SeatCopyDlg.h"
#include "SeatEditDlg.h"
#include "SeatMoveDlg.h"
#include "VenueResources.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"

namespace layouttest {
namespace {

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, so a
// missing settings file shows up as a failed search in the text, not as an error here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Checked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Opens the editor for every test but starts no server, since the move and copy dialogs talk only
// to the settings file. The base SetUp must run first: it makes data_ the current folder, which is
// where the dialogs look for that file.
class LayoutDialogs : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    OpenEditor(1200, 800);
  }
  // The constant's first character is skipped and a slash put in its place, so that the name can
  // be joined to data_.
  std::string SettingsFile() const { return data_ + "/" + std::string(kLocalSettingsFileName + 1); }
};

// Each dialog is run twice on the same file: the first run starts from the defaults and saves with
// OK, the second must show what was saved. Move and copy keep separate sections, so neither may
// see or disturb the other's values.
TEST_F(LayoutDialogs, MoveAndCopyRememberTheirValuesAcrossRuns) {
  // The first run finds no file: every value is 1.
  CSeatMoveDlg move(editor_);
  // DoModal does not return until the dialog closes, so the steps are queued before it. The modal
  // hook of the fixture then runs them one after the other, and checks inside a step see the
  // dialog while it is still open.
  Script({Do([](HWND dialog) {
            EXPECT_EQ("1", ControlText(dialog, IDC_MOVE_DISTANCE));
            EXPECT_TRUE(Checked(dialog, IDC_DIRECTION_UP));
            EXPECT_EQ(GetDlgItem(dialog, IDC_MOVE_DISTANCE), GetFocus());  // typed at once
          }),
          SetText(IDC_MOVE_DISTANCE, "4"), Click(IDC_DIRECTION_LEFT), Click(IDOK)});
  ASSERT_EQ(IDOK, move.DoModal());
  // The distance and the direction become signed offsets: 4 to the left is 0 rows and -4 columns.
  EXPECT_EQ(0, move.m_rowOffset);
  EXPECT_EQ(-4, move.m_columnOffset);
  std::string file = ReadFile(SettingsFile());
  EXPECT_NE(std::string::npos, file.find(std::string("[") + kSettingsMoveSection + "]")) << file;
  // Left is stored as code 3. Only the move dialog has saved so far, so the text can come from no
  // other section.
  EXPECT_NE(std::string::npos, file.find(std::string(kSettingsDirection) + "=3")) << file;
  EXPECT_NE(std::string::npos, file.find(std::string(kSettingsOffset) + "=4")) << file;

  // A new dialog object, so the 4 and the checked left button can only have come from the file.
  CSeatMoveDlg again(editor_);
  Script({Do([](HWND dialog) {
            EXPECT_EQ("4", ControlText(dialog, IDC_MOVE_DISTANCE));
            EXPECT_TRUE(Checked(dialog, IDC_DIRECTION_LEFT));
            EXPECT_FALSE(Checked(dialog, IDC_DIRECTION_UP));
          }),
          SetText(IDC_MOVE_DISTANCE, ""), Click(IDOK),
          Do([this](HWND dialog) {
            // An empty distance keeps the dialog open with the focus on it.
            EXPECT_EQ(std::vector<std::string>{kMsgEmptySetting}, Messages());
            EXPECT_EQ(GetDlgItem(dialog, IDC_MOVE_DISTANCE), GetFocus());
          }),
          Click(IDCANCEL)});
  EXPECT_EQ(IDCANCEL, again.DoModal());
  EXPECT_EQ(file, ReadFile(SettingsFile()));  // cancel writes nothing

  // The file exists by now but has no copy section yet, so this dialog still starts with 1
  // everywhere and the direction up.
  CSeatCopyDlg copy(editor_);
  Script({Do([](HWND dialog) {
            for (int id : {IDC_COPY_STEP, IDC_COPY_COUNT, IDC_COPY_INCREMENT}) EXPECT_EQ("1", ControlText(dialog, id));
            EXPECT_TRUE(Checked(dialog, IDC_DIRECTION_UP));
            EXPECT_TRUE(Checked(dialog, IDC_RAISE_NUMBER_B));  // option 1
            EXPECT_FALSE(Checked(dialog, IDC_RAISE_NUMBER_A));
          }),
          SetText(IDC_COPY_STEP, "2"), SetText(IDC_COPY_COUNT, "3"), SetText(IDC_COPY_INCREMENT, "10"),
          Click(IDC_DIRECTION_DOWN), Click(IDC_RAISE_NUMBER_A), Click(IDOK)});
  ASSERT_EQ(IDOK, copy.DoModal());
  // A step of 2 downwards gives 2 rows and 0 columns. Radio button A stands for option 0, while
  // the default seen above, B, is option 1.
  EXPECT_EQ(2, copy.m_rowOffset);
  EXPECT_EQ(0, copy.m_columnOffset);
  EXPECT_EQ(0, copy.m_option);
  EXPECT_EQ(3, copy.m_count);
  EXPECT_EQ(10, copy.m_increment);

  CSeatCopyDlg copyAgain(editor_);
  Script({Do([](HWND dialog) {
            EXPECT_EQ("2", ControlText(dialog, IDC_COPY_STEP));
            EXPECT_EQ("3", ControlText(dialog, IDC_COPY_COUNT));
            EXPECT_EQ("10", ControlText(dialog, IDC_COPY_INCREMENT));
            EXPECT_TRUE(Checked(dialog, IDC_DIRECTION_DOWN));
            EXPECT_TRUE(Checked(dialog, IDC_RAISE_NUMBER_A));
            EXPECT_FALSE(Checked(dialog, IDC_RAISE_NUMBER_B));
          }),
          SetText(IDC_COPY_COUNT, ""), Click(IDOK),
          Do([this](HWND dialog) {
            EXPECT_EQ(std::vector<std::string>{kMsgEmptySetting}, Messages());
            EXPECT_EQ(GetDlgItem(dialog, IDC_COPY_COUNT), GetFocus());
          }),
          Click(IDCANCEL)});
  // The empty move distance left one message in the list. It has to go before DoModal runs the
  // steps queued above, because they compare the whole list with a single message.
  ClearMessages();
  EXPECT_EQ(IDCANCEL, copyAgain.DoModal());
  // The move's section was left alone by the copy.
  file = ReadFile(SettingsFile());
  // The copy has just saved "down", so a code 3 still in the file belongs to the move dialog's
  // "left".
  EXPECT_NE(std::string::npos, file.find(std::string(kSettingsDirection) + "=3")) << file;

  // A direction code the dialogs never write checks "right".
  std::ofstream(SettingsFile()) << "[" << kSettingsMoveSection << "]\n" << kSettingsDirection << "=7\n[" << kSettingsCopySection
                                << "]\n" << kSettingsDirection << "=7\n";
  // The stream above is a temporary that closes at the end of its statement, so the file is
  // complete before a dialog reads it. Round 0 opens the move dialog and round 1 the copy dialog;
  // both use the same ids for the direction buttons.
  for (int kind = 0; kind < 2; ++kind) {
    Script({Do([](HWND dialog) {
              EXPECT_TRUE(Checked(dialog, IDC_DIRECTION_RIGHT));
              EXPECT_FALSE(Checked(dialog, IDC_DIRECTION_UP));
            }),
            Click(IDCANCEL)});
    if (kind == 0) {
      CSeatMoveDlg dialog(editor_);
      dialog.DoModal();
    } else {
      CSeatCopyDlg dialog(editor_);
      dialog.DoModal();
    }
    // The result of DoModal is not checked here, so this makes sure that the steps with the checks
    // really ran.
    EXPECT_TRUE(ScriptDone());
  }
}

// A current folder longer than the dialogs' buffer: the defaults, and no file anywhere.
TEST_F(LayoutDialogs, AFolderTooLongForTheBufferGivesTheDefaultsAndWritesNothing) {
  // data_ has 29 characters and each round adds 22, so the loop stops after 14 rounds with a path
  // of 337 characters.
  std::string deep = data_;
  while (deep.size() < 320) deep += "/folder-of-a-long-path";
  std::filesystem::create_directories(deep);
  // A settings file with the distance 9 waits in the deep folder. A dialog that read it after all
  // would show 9 instead of 1.
  std::ofstream(deep + "/" + std::string(kLocalSettingsFileName + 1)) << "[" << kSettingsMoveSection << "]\n"
                                                                       << kSettingsOffset << "=9\n";
  // TearDown changes back to the previous folder before it removes data_, so the test need not
  // leave this one itself.
  ASSERT_EQ(0, chdir(deep.c_str()));
  EXPECT_EQ("", LocalSettingsIniPath());
  const std::string before = ReadFile(deep + "/" + std::string(kLocalSettingsFileName + 1));
  CSeatMoveDlg move(editor_);
  Script({Do([](HWND dialog) { EXPECT_EQ("1", ControlText(dialog, IDC_MOVE_DISTANCE)); }), SetText(IDC_MOVE_DISTANCE, "5"),
          Click(IDOK)});
  EXPECT_EQ(IDOK, move.DoModal());
  // The default direction is up, which counts rows downwards from zero: a distance of 5 gives -5.
  EXPECT_EQ(-5, move.m_rowOffset);
  CSeatCopyDlg copy(editor_);
  Script({Do([](HWND dialog) { EXPECT_EQ("1", ControlText(dialog, IDC_COPY_COUNT)); }), Click(IDOK)});
  EXPECT_EQ(IDOK, copy.DoModal());
  // The whole tree under data_ is searched, because a path cut short could have put a file into
  // one of the upper folders. The one file found must be the one planted above, with its text
  // unchanged.
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_))
    if (entry.path().filename() == std::string(kLocalSettingsFileName + 1)) ++files;
  EXPECT_EQ(1, files);
  EXPECT_EQ(before, ReadFile(deep + "/" + std::string(kLocalSettingsFileName + 1)));
}

// ---------------------------------------------------------------------------------------------
// The editor against a server whose replies the test writes.

std::string Header(const std::string& rows, const std::string& columns, const std::string& title = "测试厅") {
  // The values go in exactly as given, without escaping, so a test can pass entities, negative
  // numbers or sizes far too large.
  return std::string(kMessageOpenTag) + "<layName>" + title + "</layName><venue>A01</venue><rows>" + rows + "</rows><cols>" +
         columns + "</cols><hallNo>H01</hallNo><layout>L-A01</layout>" + kMessageCloseTag;
}

// A map caption and a grid document with one seat, S-2-3, in row 2 and column 3. There is no tier
// list in it; a test that wants a legend adds one.
std::string Cells() {
  return std::string("<capt>测试厅</capt><gridoc><cells><cell row='2' col='3' colour='#E04040' caption='7' sid='S-2-3' sc='7' "
                     "cn='3' lp='9' st='0' pa='P1' fl='P1'/></cells></gridoc>");
}

// Puts the open editor in front of a loopback server that answers each path with a reply fixed by
// the test. The tests here watch two things: what the editor keeps from a reply, and whether its
// window is usable again afterwards.
class HostileServer : public LayoutDialogs {
 protected:
  void SetUp() override {
    LayoutDialogs::SetUp();
    StartLoopback();
  }
  // The reply stays in force for every later request to the path until it is set again, so one
  // call can serve several loads. With a delay the test can act while the request is still under
  // way.
  void Answer(const char* path, const std::string& body, int delayMs = 0) {
    loopback::CannedReply reply;
    reply.body = body;
    reply.delayMs = delayMs;
    loopback_->SetReply(path, reply);
  }
  // Reads a number from the grid control by its dispatch id, through a call without arguments.
  long GridCount(DISPID id) {
    const BYTE none[] = VTS_NONE;
    long value = 0;
    editor_->m_grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, none);
    return value;
  }
  // True once a load is over, whatever its outcome: the editor and its reload button are enabled,
  // the wait panel is hidden and the grid is back at 185, 40. GetWindowRect gives screen
  // coordinates, hence the conversion to those of the editor. The panel's own style bit is read
  // because IsWindowVisible would also depend on its parents.
  bool Restored() {
    CRect grid;
    editor_->m_grid.GetWindowRect(&grid);
    editor_->ScreenToClient(&grid);
    return editor_->IsWindowEnabled() && editor_->m_reloadButton.IsWindowEnabled() &&
           !(editor_->m_waitPanel.GetStyle() & WS_VISIBLE) && grid.left == 185 && grid.top == 40 && grid.Width() > 0;
  }
};

// The cases share one editor and depend on their order. The first loads a good layout; the 5 and
// the single legend entry expected later are what it left behind, which no bad reply may change.
TEST_F(HostileServer, ABrokenOrHostileLayoutReplyLeavesTheEditorWorking) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> messages;
    long rows;  // of the grid afterwards
    // What the kept cell document must start with; empty means that there must be none.
    std::string document;
    size_t legend;
  } cases[] = {
      {"a layout", Header("4", "5") + "<tiers><t key='P1' name='甲' price='1' color='#E04040'/></tiers>" + Cells(), {}, 5,
       "<gridoc>", 1},
      // Every end marker before its start: nothing is cut, and the header stays as it was.
      {"markers in the wrong order",
       "</gridoc></tiers></capt></msg>" + Header("3", "3") + "<tiers></tiers><capt>x</capt><gridoc><cells/></gridoc>", {}, 5, "",
       1},
      {"not XML at all", "<<<&&& not a reply", {}, 5, "", 1},
      {"an empty body", "", {}, 5, "", 1},
      {"rows beyond the bounds", Header("100000", "100000") + Cells(), {kMsgGridTooLarge}, 5, "<gridoc>", 1},
      {"negative rows", Header("-5", "5") + Cells(), {kMsgGridTooLarge}, 5, "<gridoc>", 1},
      {"no rows", Header("0", "5") + Cells(), {kMsgEmptyGrid}, 5, "<gridoc>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    // Load also returns true for a useless reply, since it waits only for the request and for the
    // window to be enabled again.
    Answer(kLayoutLoadPath, c.body);
    ASSERT_TRUE(Load("A01", "L-A01"));
    EXPECT_EQ(c.messages, Messages());
    EXPECT_TRUE(Restored());
    EXPECT_EQ(c.rows, GridCount(51));
    // Position 0 means that the document starts with the expected text. An empty expectation is
    // found at 0 in any string, so that case needs the separate check below. Note that a reply
    // refused for its size still replaces the document: it is empty after the empty body and
    // filled again by the next case.
    EXPECT_EQ(0, std::string(editor_->m_cellDocument).find(c.document));
    if (c.document.empty()) {
      EXPECT_TRUE(editor_->m_cellDocument.IsEmpty());
    }
    EXPECT_EQ(c.legend, editor_->m_reply.legendList.size());
  }
  EXPECT_EQ("A01", editor_->m_header.field[1]);
}

// The layout name ends up in the grid's banner and the caption in the editor's map title. Entities
// must come out as plain characters in both, so "&lt;/banner&gt;" is shown as "</banner>" and does
// not end the banner.
TEST_F(HostileServer, TitlesAreShownAsWrittenWhateverTheyHold) {
  Answer(kLayoutLoadPath, Header("3", "3", "A &amp; B &lt;/banner&gt;") + "<capt>A &amp; B &lt;厅&gt;</capt><gridoc/>");
  ASSERT_TRUE(Load("A01", "L-A01"));
  CString banner;
  editor_->m_grid.InvokeHelper(kLatticorBannerText, DISPATCH_PROPERTYGET, VT_BSTR, &banner, nullptr);
  EXPECT_EQ("A & B </banner>", std::string(banner));
  EXPECT_EQ(std::string("A & B <厅>") + kMapCaptionSuffix, std::string(editor_->m_mapTitle));
}

TEST_F(HostileServer, AFailedFirstLoadCanBeRefreshed) {
  Answer(kLayoutLoadPath, "");
  // The empty reply ends the load without a header, which is why the venue field is still empty
  // afterwards. Reload therefore has to work from the key passed to LoadLayout.
  ASSERT_TRUE(Load("A01&x=1", "L-A01"));
  EXPECT_EQ("", editor_->m_header.field[1]);
  Answer(kLayoutLoadPath, Header("4", "5") + Cells());
  // Counted before Reload, because the window already looks restored at this point. Without the
  // higher count the wait below could end before the new request was made.
  size_t before = Requests();
  editor_->Reload();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests() > before && Restored(); }));
  auto requests = loopback_->Requests();
  // The key of the first load, form-encoded like every value: it adds no key of its own.
  EXPECT_EQ("area=A01%26x%3D1&layout=L-A01", requests.back().body);
  EXPECT_EQ("A01", editor_->m_header.field[1]);
  // The first attribute name is that of the seat id, so this proves that the cells reached the
  // grid and not only the header.
  EXPECT_EQ("S-2-3", std::string(editor_->m_grid.GetCell(2, 3).GetAttribute(kSeatAttrNames[0])));
}

// Only a key whose first eight characters are the prefix is a session's: its paths, and the key
// sent as the fragment it is; any other key is a value like every other.
TEST_F(HostileServer, OnlyAKeyStartingWithThePrefixOpensASessionsLayout) {
  // Both paths give the same reply, so the cases differ only in the path, the mode and the body of
  // the request.
  Answer(kLayoutLoadPath, Header("4", "5") + Cells());
  Answer(kComposedLayoutLoadPath, Header("4", "5") + Cells());
  // A key with the prefix is added to "area=A01" as it stands, so its "&sesref=S" remains a field
  // of its own. "&source" is too short to be the prefix and is sent as an ordinary value, with the
  // ampersand encoded as %26. An empty key is still sent, as an empty layout value.
  struct Case {
    std::string key;
    int mode;
    const char* path;
    std::string body;
  } cases[] = {{std::string(kComposedLayoutPrefix) + "L-A01&sesref=S", 1, kComposedLayoutLoadPath, "area=A01&source=L-A01&sesref=S"},
               {"&source", 0, kLayoutLoadPath, "area=A01&layout=%26source"},
               {"L-A01", 0, kLayoutLoadPath, "area=A01&layout=L-A01"},
               {"", 0, kLayoutLoadPath, "area=A01&layout="}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(Load("A01", c.key));
    EXPECT_EQ(c.mode, editor_->m_layoutMode);
    const loopback::RecordedRequest last = loopback_->Requests().back();
    EXPECT_EQ(c.path, last.path);
    EXPECT_EQ(c.body, last.body);
  }
}

TEST_F(HostileServer, ACancelledOrFailedLoadBringsTheWindowBack) {
  Answer(kLayoutLoadPath, Header("4", "5") + Cells());
  ASSERT_TRUE(Load("A01", "L-A01"));
  loopback::CannedReply stall;
  stall.mode = loopback::ReplyMode::Stall;
  loopback_->SetReply(kLayoutLoadPath, stall);
  // The order matters here. Reload disables the window at once, before any reply; the wait for the
  // server's count makes sure that Cancel hits a request already under way and not one still to be
  // sent.
  size_t before = Requests();
  editor_->Reload();
  EXPECT_FALSE(editor_->IsWindowEnabled());
  EXPECT_TRUE(editor_->m_waitPanel.GetStyle() & WS_VISIBLE);
  ASSERT_TRUE(loopback_->WaitForRequests(before + 1, 5000));
  editor_->m_client.Cancel();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Restored(); }));
  // A connection the server drops: the same.
  loopback::CannedReply dropped;
  dropped.mode = loopback::ReplyMode::Close;
  dropped.body = Header("4", "5");
  // The connection breaks off after 3 bytes, so the editor gets the beginning of a reply but never
  // a whole one.
  dropped.closeAfterBytes = 3;
  loopback_->SetReply(kLayoutLoadPath, dropped);
  editor_->Reload();
  EXPECT_FALSE(editor_->IsWindowEnabled());
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Restored(); }, 15000));
  // The server may still be holding the stalled reply of the cancelled request, so it is let go
  // before TearDown stops the server.
  loopback_->ReleaseStalled();
}

TEST_F(HostileServer, AChangeReplyWithoutMessageShowsNothingAndKeepsTheSelection) {
  Answer(kLayoutLoadPath, Header("4", "5") + Cells());
  ASSERT_TRUE(Load("A01", "L-A01"));
  Answer(kSendSeatsPath, "<reply>no message here</reply>");
  // A drag that starts and ends in the same cell selects just that cell.
  Drag(2, 3, 2, 3);
  ASSERT_EQ(1u, editor_->m_selection.size());
  size_t before = Requests();
  ClickEditorButton(IDC_SEND_SEATS);
  EXPECT_FALSE(editor_->GetDlgItem(IDC_SEND_SEATS)->IsWindowEnabled());
  // The server counts a request before the editor has dealt with the reply, so the count alone
  // would end the wait too early. The pending flag tells when the reply has been handled.
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests() > before && !editor_->m_changePending; }));
  // A message box or a reload that was merely posted gets its chance to happen now, before the
  // checks that there was none.
  winlayer::PumpPending();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(before + 1, Requests());  // no reload
  EXPECT_EQ(1u, editor_->m_selection.size());
  EXPECT_TRUE(editor_->GetDlgItem(IDC_SEND_SEATS)->IsWindowEnabled());
  // Each seat id is followed by a comma, the last one too.
  EXPECT_EQ("layout=L-A01&seats=S-2-3,", loopback_->Requests().back().body);
}

// ---------------------------------------------------------------------------------------------
// The seat edit dialog's lists.

std::string Cascade(const std::vector<std::pair<std::string, std::string>>& list1,
                    const std::vector<std::pair<std::string, std::string>>& list2) {
  // The first list fills the box of the level below and the second the leaf box. Both elements are
  // written even when empty, so an empty list is still a well-formed reply.
  std::string xml = std::string(kReplyPrologue) + "<msg><capt></capt><list>";
  for (const auto& [code, name] : list1) xml += "<o oneCode='" + code + "' oneNam='" + name + "'/>";
  xml += "</list><lst>";
  for (const auto& [code, name] : list2) xml += "<t twCd='" + code + "' twNm='" + name + "'/>";
  return xml + "</lst></msg>";
}

class SeatEditLists : public HostileServer {
 protected:
  // The codes fit the lists the tests send: S1 on the first level, S1-R2 on the second, K2 in the
  // leaf box, and 7 as the seat number. Tests change single fields to break one of these links.
  CSeatInfo StoredSeat() {
    CSeatInfo seat;
    seat.field0 = "S-2-3";
    seat.field1 = "测试厅";
    seat.field2 = "S1";
    seat.field3 = "S1-R2";
    seat.field4 = "K2";
    seat.field5 = "7";
    seat.field6 = "A01";
    seat.field8 = kSeatStateTaken;
    seat.field9 = "L-A01";
    seat.field11 = "H01";
    seat.row = 2;
    seat.column = 3;
    return seat;
  }
  size_t CountOf(const char* path) {
    size_t n = 0;
    for (const auto& r : loopback_->Requests()) n += r.path == path ? 1 : 0;
    return n;
  }
  // Lets a number of passes go by, so that a request nobody should send has time to appear.
  // Idle(3) returns false twice and true on the third pass. The counter is shared because the step
  // is a copyable function object, and all its copies must count together.
  Step Idle(int passes) {
    auto left = std::make_shared<int>(passes);
    return Until([left](HWND) { return --*left <= 0; });
  }
};

TEST_F(SeatEditLists, EachLevelIsPreselectedOnceByExactNames) {
  // "左区" is also the start of "左区甲", and "vip" differs from "VIP" only in case.
  Answer(kSeatListsPath, Cascade({{"S9", "左区甲"}, {"S1", "左区"}}, {{"K1", "vip"}, {"K2", "VIP"}}));
  Answer(kSeatLevel2Path, Cascade({{"S1-R1", "1排"}, {"S1-R2", "1排甲"}}, {{"K1", "vip"}, {"K2", "VIP"}}));
  // The stored row code is missing from the row list: that box stays unselected.
  CSeatEditDlg dialog(editor_);
  dialog.m_seats = {StoredSeat()};
  dialog.m_seats.front().field3 = "S1-R7";
  // First the second level must have been requested and its box filled; the idle passes then give
  // a wrong request for the third level time to show up.
  Script({Until([this](HWND) { return CountOf(kSeatLevel2Path) == 1; }), WaitForItems(IDC_LEVEL2_CHOICE, 3), Idle(20),
          Do([this](HWND dialog) {
            // The first level's box has one entry ahead of the list, so S1, at position 1 of the
            // reply, is at index 2. For the same reason two rows make three items in the second
            // box. The leaf box has no such entry: K2 is at index 1.
            EXPECT_EQ(2, SendMessageA(GetDlgItem(dialog, IDC_LEVEL1_CHOICE), CB_GETCURSEL, 0, 0));
            EXPECT_EQ(CB_ERR, SendMessageA(GetDlgItem(dialog, IDC_LEVEL2_CHOICE), CB_GETCURSEL, 0, 0));
            EXPECT_EQ(1, SendMessageA(GetDlgItem(dialog, IDC_LEAF_CHOICE), CB_GETCURSEL, 0, 0));
            EXPECT_EQ("7", ControlText(dialog, IDC_SEAT_NUMBER));
            EXPECT_TRUE(Checked(dialog, IDC_SEAT_STATE));
            // One request per level, and none below the row nobody lists.
            EXPECT_EQ(1u, CountOf(kSeatListsPath));
            EXPECT_EQ(0u, CountOf(kSeatLevel3Path));
          }),
          Click(IDCANCEL)});
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(2u, loopback_->RequestCount());
}

TEST_F(SeatEditLists, AListThatDoesNotLoadEndsTheWalkWithoutAskingAgain) {
  Answer(kSeatListsPath, "<<< not a list");
  CSeatEditDlg dialog(editor_);
  dialog.m_seats = {StoredSeat()};
  // A walk that tried again would push the count above 1 during the idle passes. The seat number
  // does not depend on the lists and is filled in all the same.
  Script({Until([this](HWND) { return loopback_->RequestCount() >= 1; }), Idle(30), Do([this](HWND dialog) {
            EXPECT_EQ(1u, loopback_->RequestCount());
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LEVEL1_CHOICE)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_LEAF_CHOICE)));
            EXPECT_EQ("7", ControlText(dialog, IDC_SEAT_NUMBER));
          }),
          Click(IDOK), Click(IDCANCEL)});
  // With no leaf chosen, OK only brings up the one message and the dialog stays open, which is why
  // the script ends with Cancel.
  dialog.DoModal();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(std::vector<std::string>{kMsgNoSeatCode}, Messages());
}

TEST_F(SeatEditLists, ALaterListNeverUndoesWhatTheOperatorTyped) {
  Answer(kSeatListsPath, Cascade({{"S1", "左区"}}, {{"K2", "VIP"}}));
  // The delay of 400 ms leaves room to type between the request and its reply.
  Answer(kSeatLevel2Path, Cascade({{"S1-R2", "2排"}}, {{"K2", "VIP"}, {"K3", "甲等"}}), 400);
  Answer(kSeatLevel3Path, Cascade({}, {{"K2", "VIP"}, {"K3", "甲等"}}));
  CSeatEditDlg dialog(editor_);
  dialog.m_seats = {StoredSeat()};
  // Typed while the second level is on its way.
  Script({Until([this](HWND) { return CountOf(kSeatLevel2Path) == 1; }), SetText(IDC_SEAT_NUMBER, "42"), Click(IDC_SEAT_STATE),
          Until([this](HWND) { return CountOf(kSeatLevel3Path) == 1; }), WaitForItems(IDC_LEAF_CHOICE, 2), Idle(10),
          Do([](HWND dialog) {
            // The stored seat is number 7 with the state checked. Both later replies have arrived
            // by now, and neither may bring these values back, although the row itself is still
            // preselected from its code.
            EXPECT_EQ("42", ControlText(dialog, IDC_SEAT_NUMBER));
            EXPECT_FALSE(Checked(dialog, IDC_SEAT_STATE));
            EXPECT_EQ("2排", ControlText(dialog, IDC_LEVEL2_CHOICE));
          }),
          Click(IDCANCEL)});
  dialog.DoModal();
  EXPECT_TRUE(ScriptDone());
}

TEST_F(SeatEditLists, SaveSendsOneEncodedRequestAndClosesOnlyOnASuccessAfterTheFirstCharacter) {
  Answer(kSeatListsPath, Cascade({}, {{"K2", "VIP"}}));
  std::string reply = std::string(kMessageOpenTag) + kSuccessMarker + "：已保存" + kMessageCloseTag;
  // The delay keeps the first save unanswered while the script clicks OK a second time. That click
  // must not send another request.
  Answer(kNewSeatPath, reply, 300);
  CSeatEditDlg dialog(editor_);
  CSeatInfo empty = StoredSeat();
  // Without an id the seat counts as a new one, so the save goes to the path for new seats.
  empty.field0.clear();
  dialog.m_seats = {empty};
  Script({WaitForItems(IDC_LEAF_CHOICE, 1), Choose(IDC_LEAF_CHOICE, "VIP"), SetText(IDC_SEAT_NUMBER, "12&x=1"), Click(IDOK),
          Click(IDOK), Until([this](HWND) { return Messages().size() == 1; }), Idle(5),
          Do([this](HWND) {
            // A marker at the very start: shown, and the dialog stays open.
            EXPECT_EQ(1u, CountOf(kNewSeatPath));
            // Changed from within the script, because the first save needs the earlier reply. Here
            // two characters stand before the marker, so the same marker now counts as a success
            // and OK closes the dialog.
            Answer(kNewSeatPath, std::string(kMessageOpenTag) + "座位" + kSuccessMarker + kMessageCloseTag);
          }),
          Click(IDOK)});
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(ScriptDone());
  ASSERT_EQ(2u, CountOf(kNewSeatPath));
  const loopback::RecordedRequest save = loopback_->Requests().back();
  // The body must start with this text. The section and the row are empty because the lists
  // offered none, even though the stored seat has codes for both. The ampersand in the typed
  // number is encoded, so no field "x" comes of it.
  EXPECT_EQ(0u, save.body.find("number=12%26x%3D1&kind=K2&section=&seatrow=&area=A01&layout=L-A01&hall=H01&pos=2%3A3&state=0"))
      << save.body;
  EXPECT_EQ(0u, save.form.count("x"));
  EXPECT_EQ(0u, save.form.count(kFormIds));
}

}  // namespace
}  // namespace layouttest
