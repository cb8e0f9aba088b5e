// The area picker against the stand-in server: hidden until its owner answers, the session's
// areas as items over the venue picture, the picture downloaded once and kept only when it is
// one, names that try to leave the picture folder, and a click on an area that hands it back.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "AreaPickerDlg.h"
#include "FoundationTexts.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "VenueTexts.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kOwnerTemplate = 9710;
const winlayer::DialogTemplate kOwner{kOwnerTemplate, 0, 0, 600, 420, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_owner(kOwner);

// An owner as the sale screen and the map windows are: it answers the picker's ready message.
class CPickerOwner : public CDialog {
 public:
  CPickerOwner() : CDialog(kOwnerTemplate) {}
  int readyCalls = 0;

 protected:
  afx_msg LRESULT OnPickerReady(WPARAM wParam, LPARAM) {
    ++readyCalls;
    reinterpret_cast<CAreaPickerDlg*>(wParam)->ShowAndLoad();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPickerOwner, CDialog)
  ON_MESSAGE(WM_AREA_PICKER_READY, OnPickerReady)
END_MESSAGE_MAP()

using Step = ModalScript::Step;

class AreaPickerTest : public SaleTestInstall {
 protected:
  void SetUp() override {
    SaleTestInstall::SetUp();
    ASSERT_TRUE(owner_.Create(kOwnerTemplate));
  }
  void TearDown() override {
    owner_.DestroyWindow();
    SaleTestInstall::TearDown();
  }
  static CAreaPickerDlg* Picker(HWND modal) { return ModalScript::As<CAreaPickerDlg>(modal); }
  static Step WaitForItems(long count) {
    return [count](HWND modal) {
      CAreaPickerDlg* picker = Picker(modal);
      return picker && !picker->m_itemDocument.IsEmpty() && GridCall(picker->m_grid, 131) == count;
    };
  }
  // A click in the middle of the area item of that key.
  static Step ClickArea(const std::string& key) {
    return [key](HWND modal) {
      CAreaPickerDlg* picker = Picker(modal);
      for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
        CGridItem item = picker->m_grid.GetItem(i);
        if (std::string(item.GetAttribute(kItemAttrAreaKey)) != key) continue;
        int x = std::atoi(item.GetAttribute("x")) + std::atoi(item.GetAttribute("w")) / 2;
        int y = std::atoi(item.GetAttribute("y")) + std::atoi(item.GetAttribute("h")) / 2;
        ClickAt(GridWindowOf(picker->m_grid), x, y);
      }
      return true;
    };
  }
  INT_PTR Run(const std::string& key, std::vector<Step> steps, CAreaInfo* area = nullptr, std::string* flags = nullptr) {
    ModalScript script(std::move(steps));
    CAreaPickerDlg picker(&owner_);
    picker.m_mode = 0;
    picker.m_key = key;
    INT_PTR result = picker.DoModal();
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
    if (area) *area = picker.m_area;
    if (flags) *flags = picker.m_saleFlags;
    return result;
  }
  size_t PictureRequests() { return server_->RequestCount(std::string(kPictureDownloadPath) + "(.+)"); }
  std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  CPickerOwner owner_;
};

TEST_F(AreaPickerTest, ThePictureComesOnceAndAClickOnTheStallsHandsThemBack) {
  CAreaInfo area;
  std::string flags;
  INT_PTR result = Run("SES-1001",
                       {[](HWND modal) {
                          // Shown by the owner's answer, at its own size.
                          RECT r;
                          ::GetWindowRect(modal, &r);
                          return r.right - r.left == 820 && r.bottom - r.top == 680;
                        },
                        WaitForItems(3),
                        [this](HWND modal) {
                          EXPECT_TRUE(CAreaPickerDlg::IsPictureFile(CAreaPickerDlg::PicturePath("grand-theatre.png")));
                          EXPECT_EQ("grand-theatre.png", std::string(Picker(modal)->m_pictureName));
                          EXPECT_EQ(1u, PictureRequests());
                          Snapshot(modal, "area-picker.png");
                          return true;
                        },
                        ClickArea("A01")},
                       &area, &flags);
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(1, owner_.readyCalls);
  EXPECT_EQ("池座", area.field[0]);
  EXPECT_EQ("A01", area.field[1]);
  EXPECT_EQ(kFlagOn, area.field[2]);
  EXPECT_EQ("46", area.field[3]);
  EXPECT_EQ("72", area.field[4]);
  EXPECT_EQ("1F", area.field[5]);
  EXPECT_EQ("21", flags);
  EXPECT_EQ(std::vector<std::string>{"grand-theatre.png"}, FilesUnder(PictureFolder()));

  // The second opening finds the picture on disk and sends no download; the boxes (a quantity
  // area) leave the rows and columns empty.
  result = Run("SES-1002", {WaitForItems(3), ClickArea("A03")}, &area);
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(1u, PictureRequests());
  EXPECT_EQ("A03", area.field[1]);
  EXPECT_EQ(kFlagOff, area.field[2]);
  EXPECT_EQ("", area.field[3]);
  EXPECT_EQ("", area.field[4]);

  // Cancelled: no area.
  result = Run("SES-2001", {WaitForItems(1), [](HWND modal) {
                              ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
                              return true;
                            }},
               &area);
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_EQ("", area.field[1]);
}

TEST_F(AreaPickerTest, OnlyAWholePictureIsKeptAndNoNameLeavesThePictureFolder) {
  // The server's picture row of the grand theatre holds text, another name is unknown to it.
  Sql("INSERT INTO sale_pictures VALUES('text.png', 'this is an error page, not a picture')");
  struct Case {
    const char* name;        // the picture name the area list gives
    size_t downloads;        // picture requests it causes
    std::vector<std::string> kept;  // files of the picture folder afterwards
  };
  const Case cases[] = {
      {"text.png", 1, {}},                                  // 200 with an error text
      {"missing.png", 1, {}},                               // 404
      {"..\\..\\studio.png", 1, {"studio.png"}},            // stored under its last part only
      {"../../../etc/studio2.png", 1, {"studio.png"}},      // unknown to the server: nothing kept
      {"..", 0, {"studio.png"}},
      {"C:evil.png", 0, {"studio.png"}},
      {"", 0, {"studio.png"}},
      {kNoPictureName, 0, {"studio.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("UPDATE sale_halls SET picture = '" + std::string(c.name) + "' WHERE key = 'H01'");
    size_t before = PictureRequests();
    // The items show whatever became of the picture.
    INT_PTR result = Run("SES-1001", {WaitForItems(3), [](HWND modal) {
                                        ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
                                        return true;
                                      }});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(c.downloads, PictureRequests() - before);
    EXPECT_EQ(c.kept, FilesUnder(PictureFolder()));
    // Nothing lands beside or above the picture folder.
    EXPECT_EQ(std::vector<std::string>{}, FilesUnder(WindowsFolder() + "/etc"));
    for (const auto& entry : std::filesystem::directory_iterator(WindowsFolder()))
      EXPECT_TRUE(entry.is_directory()) << entry.path();
    EXPECT_FALSE(std::filesystem::exists(root_ + "/studio.png"));
  }

  // A name the grid document must escape still gives a document that loads.
  std::string odd = "a&b\"<c>.png";
  std::filesystem::create_directories(PictureFolder());
  std::filesystem::copy_file(PictureFolder() + "/studio.png", PictureFolder() + "/" + odd);
  Run("SES-2001", {WaitForItems(1), [&odd](HWND modal) {
                     CAreaPickerDlg* picker = Picker(modal);
                     picker->ShowPicture(odd.c_str());
                     EXPECT_EQ("", GridText(picker->m_grid, 900));  // why the last document did not load
                     ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
                     return true;
                   }});
  EXPECT_EQ("", CAreaPickerDlg::BareName("..\\"));
  EXPECT_EQ("x.png", CAreaPickerDlg::BareName("a/b\\x.png"));
  EXPECT_EQ("", CAreaPickerDlg::BareName(std::string("x\0.png", 6)));
}

}  // namespace
