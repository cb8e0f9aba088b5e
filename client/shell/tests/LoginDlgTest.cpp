// The login dialog against the stand-in server (and a loopback server for replies the stand-in
// never gives), driven through window messages as an operator would.
#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ClientInstall.h"
#include "FoundationTexts.h"
#include "LoginDlg.h"
#include "LoopbackServer.h"
#include "QuintaraApp.h"
#include "ServerSettings.h"
#include "StandInTexts.h"
#include "StartupTexts.h"
#include "TokenixHelper.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Painting.h"

namespace {

// theApp outlives a single test, so the fixture points its address and server list at this test's
// own server and settings file before a dialog is made.
class LoginDialog : public ClientInstall {
 protected:
  void SetUp() override {
    // Runs first: the server's address, with its free port, and the settings file are needed by
    // the lines below.
    ClientInstall::SetUp();
    theApp.m_serverAddress.m_url = server_.BaseUrl();
    // Emptied before loading, so that servers listed by an earlier test cannot be counted in this
    // one.
    theApp.m_serverList.m_servers.clear();
    theApp.m_serverList.LoadFile(ProgramFolder() + "/ServerSetting.xml");
  }
};

struct Pixel {
  int r, g, b;
};

// Reads a 32-bit cairo pixel: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7. A value of
// 0xFFA0B0C0 gives 160, 176, 192. Rows are stepped by the stride, which may be larger than four
// bytes times the width. The caller keeps x and y inside the picture.
Pixel PixelAt(cairo_surface_t* surface, int x, int y) {
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  uint32_t value = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
  return {static_cast<int>((value >> 16) & 255), static_cast<int>((value >> 8) & 255), static_cast<int>(value & 255)};
}

}  // namespace

// One dialog goes through all the failures, so the request count is cumulative: 0 after the empty
// name, 0 after the empty password, 1 after the wrong password, still 1 after the character that
// cannot be encoded, and 2 after the good login.
TEST_F(LoginDialog, FailuresShowTheirTextAndSendNothingMore) {
  CLoginDlg dialog;
  DriveLoginDialog({
      TypedMode(),
      Type("", "zm-2024-demo"),
      PressEnterInPassword(),
      Check([this](HWND d) {
        EXPECT_EQ(StatusText(d), kLoginMsgNoUser);
        EXPECT_TRUE(IsVisible(d, CLoginDlg::IDC_STATUS));
        EXPECT_EQ(server_.RequestCount(), 0u);
      }),
      Type("zhangmin", ""),
      ClickLogin(),
      Check([this](HWND d) {
        EXPECT_EQ(StatusText(d), kLoginMsgNoPassword);
        EXPECT_EQ(server_.RequestCount(), 0u);
      }),
      Type("zhangmin", "wrong & =password"),
      PressEnterInPassword(),
      WaitForMessageBoxes(1),
      WaitUntilIdle(),
      Check([this](HWND d) {
        // The script waits for the box and then for idle before this step, since the login button
        // is enabled again only once the attempt has ended.
        EXPECT_EQ(MessageBoxTexts().back(), kLoginBadCredentials);
        EXPECT_EQ(server_.RequestCount(), 1u);
        // Still usable: the button is back and the dialog is open.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CLoginDlg::IDC_LOGIN)));
      }),
      // A password the server's code page cannot carry is never sent: one message names the
      // character, and the dialog is usable again.
      Type("zhangmin", "zm-2024-demo\U0001F600"),
      ClickLogin(),
      WaitForMessageBoxes(2),
      WaitUntilIdle(),
      Check([this](HWND d) {
        EXPECT_NE(MessageBoxTexts().back().find("\U0001F600"), std::string::npos) << MessageBoxTexts().back();
        EXPECT_NE(MessageBoxTexts().back().find("U+1F600"), std::string::npos);
        EXPECT_EQ(server_.RequestCount(), 1u);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, CLoginDlg::IDC_LOGIN)));
      }),
      // The same dialog logs in afterwards.
      Type("zhangmin", "zm-2024-demo"),
      ClickLogin(),
  });
  // DoModal runs the whole script on its idle passes and returns when the last login succeeds, so
  // the checks below see the final state.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Tells a login that ended the script properly from a dialog that closed while steps were still
  // left.
  EXPECT_TRUE(ScriptFinished());
  EXPECT_EQ(server_.RequestCount(), 2u);
  EXPECT_EQ(MessageBoxTexts().size(), 2u);
  EXPECT_EQ(dialog.m_profile.m_result, kStatusOk);
  EXPECT_FALSE(dialog.m_profile.m_sessionCookie.empty());
  EXPECT_EQ(dialog.m_profile.m_functions.size(), 4u);
}

// The stand-in speaks GBK, as the real server does: a Chinese name and password go out in it and
// the Chinese names of the reply come back through it.
TEST_F(LoginDialog, AChineseNameAndPasswordCrossTheServersCodePage) {
  standin::Operator op;
  op.login = "王小明";
  op.name = "王小明";
  op.id = "2002";
  op.officeId = "0102";
  // The operator must be known to the server before the dialog runs, as the login is checked
  // against this database.
  ASSERT_TRUE(server_.Database().AddOperator(op, "密码-1", {"10"}));
  CLoginDlg dialog;
  DriveLoginDialog({TypedMode(), Type("王小明", "密码-1"), ClickLogin()});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(MessageBoxTexts().empty());
  // Looks the session up on the server's side, which shows that the name arrived intact; the two
  // checks below cover the way back.
  EXPECT_EQ(server_.Database().SessionLogin(dialog.m_profile.m_sessionCookie).value_or(""), "王小明");
  EXPECT_EQ(dialog.m_profile.m_userName, "王小明");
  EXPECT_EQ(dialog.m_profile.m_siteName, "西城售票点");
}

TEST_F(LoginDialog, EnterInTheUserEditMovesOnAndEnterWhileWaitingDoesNothing) {
  loopback::LoopbackServer slow;
  ASSERT_TRUE(slow.Start());
  loopback::CannedReply reply;
  reply.body = "<reply><result>SUCCESS</result><operator name=\"x\" id=\"1\"/></reply>";
  // The reply is held back for 800 ms to leave a span in which the dialog is waiting and further
  // Enter keys can reach it.
  reply.delayMs = 800;
  reply.WithSessionCookie("slowcookie");
  slow.SetReply("/boxoffice", reply);
  theApp.m_serverAddress.m_url = slow.Url("/boxoffice");
  CLoginDlg dialog;
  DriveLoginDialog({
      TypedMode(),
      Type("zhangmin", "pw"),
      [](HWND d) {
        // Posted rather than sent, so that the key passes through the message loop like a real
        // one; a sent message would go straight to the edit's window procedure.
        PostMessageA(GetDlgItem(d, CLoginDlg::IDC_USER), WM_KEYDOWN, VK_RETURN, 0);
        return true;
      },
      Check([&slow](HWND) { EXPECT_EQ(slow.RequestCount(), 0u); }),
      PressEnterInPassword(),
      [](HWND d) {
        // FromHandlePermanent finds just the object already attached to the handle and yields null
        // otherwise. A false result makes the script try this step again on a later pass, until
        // the request is under way.
        CLoginDlg* login = dynamic_cast<CLoginDlg*>(CWnd::FromHandlePermanent(d));
        return login && login->IsWaiting();
      },
      PressEnterInPassword(),
      PressEnterInPassword(),
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Enter was pressed three times in the password edit, but the two during the wait added no
  // request.
  EXPECT_EQ(slow.RequestCount(), 1u);
  EXPECT_EQ(dialog.m_profile.m_sessionCookie, "slowcookie");
  ASSERT_EQ(slow.Requests().size(), 1u);
  // Pins the names and the order of the form fields as well as the values; the last one is the
  // address of the install's network adapter.
  EXPECT_EQ(slow.Requests()[0].body, "user=zhangmin&password=pw&mode=typed&mac=00-1A-2B-3C-4D-5E");
}

// Two failures in one dialog: a reply that says SUCCESS but sets no cookie, then an address where
// nothing answers. Both must give the same general message.
TEST_F(LoginDialog, ASuccessWithoutCookieAndAnUnreachableServerAreFailures) {
  loopback::LoopbackServer noCookie;
  ASSERT_TRUE(noCookie.Start());
  loopback::CannedReply reply;
  reply.body = "<reply><result>SUCCESS</result><operator name=\"x\" id=\"1\"/></reply>";
  noCookie.SetReply("/boxoffice", reply);
  theApp.m_serverAddress.m_url = noCookie.Url("/boxoffice");
  CLoginDlg dialog;
  // The address is changed between the attempts, once the dialog is idle. The second click types
  // nothing, so it also relies on the name and password still standing in their edits.
  DriveLoginDialog({
      TypedMode(),
      Type("zhangmin", "zm-2024-demo"),
      ClickLogin(),
      WaitForMessageBoxes(1),
      WaitUntilIdle(),
      Check([](HWND) { theApp.m_serverAddress.m_url = "http://127.0.0.1:1/boxoffice"; }),
      ClickLogin(),
      WaitForMessageBoxes(2),
      WaitUntilIdle(),
      Cancel(),
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(MessageBoxTexts().size(), 2u);
  EXPECT_EQ(MessageBoxTexts()[0], kLoginMsgFailed);
  EXPECT_EQ(MessageBoxTexts()[1], kLoginMsgFailed);
  // The second attempt went to the other address, so this server's count stays at 1.
  EXPECT_EQ(noCookie.RequestCount(), 1u);
  EXPECT_NE(dialog.m_profile.m_result, kStatusOk);
}

TEST_F(LoginDialog, TheChosenServerIsWrittenBackAndSurvivesARestart) {
  std::string before = ReadProgramFile("ServerSetting.xml");
  CLoginDlg dialog;
  DriveLoginDialog({
      [](HWND d) {
        // BM_CLICK is sent, not posted, so the button's handler has finished before this step
        // returns and the next one can look at the list.
        SendMessageA(GetDlgItem(d, CLoginDlg::IDC_SERVER_BUTTON), BM_CLICK, 0, 0);
        return true;
      },
      Check([](HWND d) {
        HWND list = GetDlgItem(d, CLoginDlg::IDC_SERVER_LIST);
        EXPECT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
        // Listed in name order; the current server is selected.
        char text[256] = {};
        SendMessageA(list, LB_GETTEXT, SendMessageA(list, LB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "本机演示服务器");
        // A start index of -1 makes the search begin at the first entry, and the whole text must
        // match.
        int spare = static_cast<int>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>("备用服务器")));
        SendMessageA(list, LB_SETCURSEL, spare, 0);
        // LB_SETCURSEL does not notify the parent, so the notification a mouse selection would
        // cause is sent by hand; without it the dialog would not learn of the choice.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(CLoginDlg::IDC_SERVER_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      }),
      Cancel(),
  });
  // The dialog is cancelled, yet the checks below expect the new address in theApp and in the
  // file: choosing a server takes effect at once, not with the login.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_EQ(theApp.m_serverAddress.m_url, "http://127.0.0.1:1/boxoffice");
  std::string after = ReadProgramFile("ServerSetting.xml");
  // The expected file is the old text with just the current address exchanged, so the comparison
  // also fails if anything else, such as spacing or the server list, is rewritten.
  std::string expected = before;
  size_t at = expected.find(server_.BaseUrl());
  expected.replace(at, server_.BaseUrl().size(), "http://127.0.0.1:1/boxoffice");
  EXPECT_EQ(after, expected);
  // A fresh object holds nothing of the running program, so its address can come from the file
  // alone.
  CServerAddress restarted;
  restarted.Load(ProgramFolder() + "/ServerSetting.xml");
  EXPECT_EQ(restarted.m_url, "http://127.0.0.1:1/boxoffice");
}

TEST_F(LoginDialog, AMissingOrBrokenSettingsFileStillOpensTheLogin) {
  // An empty file and one that does not parse must both end in an empty address and an empty list.
  for (const char* content : {"", "this is not XML"}) {
    WriteSettings(content);
    theApp.m_serverList.m_servers.clear();
    // Cleared by hand, so that an empty address after Load is not mistaken for the one the fixture
    // set, which would otherwise still be there.
    theApp.m_serverAddress.m_url.clear();
    theApp.m_serverAddress.Load(ProgramFolder() + "/ServerSetting.xml");
    theApp.m_serverList.LoadFile(ProgramFolder() + "/ServerSetting.xml");
    EXPECT_EQ(theApp.m_serverAddress.m_url, "");
    CLoginDlg dialog;
    // Starts at -1 so that a script that never reaches the list fails the check for 0 instead of
    // passing it.
    int listed = -1;
    DriveLoginDialog({
        [](HWND d) {
          SendMessageA(GetDlgItem(d, CLoginDlg::IDC_SERVER_BUTTON), BM_CLICK, 0, 0);
          return true;
        },
        Check([&listed](HWND d) {
          listed = static_cast<int>(SendMessageA(GetDlgItem(d, CLoginDlg::IDC_SERVER_LIST), LB_GETCOUNT, 0, 0));
        }),
        Cancel(),
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(listed, 0);
  }
}

TEST_F(LoginDialog, PaintsThePictureThePanelAndTheChineseTexts) {
  // With LOGIN_PNG set the picture is written to that path, otherwise into the install's temporary
  // folder.
  std::string png = std::getenv("LOGIN_PNG") ? std::getenv("LOGIN_PNG") : root_ + "/login.png";
  CLoginDlg dialog;
  bool written = false;
  int ox = 0, oy = 0;
  DriveLoginDialog({
      TypedMode(),
      [&](HWND d) {
        written = winlayer::WindowToPng(d, png);
        // Where the client area lies in the picture of the whole window.
        POINT origin = {0, 0};
        ClientToScreen(d, &origin);
        RECT frame;
        GetWindowRect(d, &frame);
        // The picture covers the whole window, but the positions below are client coordinates.
        // With the frame at (100, 100) and the client origin at (103, 125), ox is 3 and oy is 25,
        // so client point (10, 10) is picture point (13, 35).
        ox = origin.x - frame.left;
        oy = origin.y - frame.top;
        return true;
      },
      Cancel(),
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_TRUE(written);
  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  ASSERT_GE(width, ox + 570);
  ASSERT_GE(height, oy + 300);
  // cairo asks for a flush before the pixel memory is read directly, as PixelAt does.
  cairo_surface_flush(surface);
  // The background picture: blue at the left bottom.
  Pixel back = PixelAt(surface, ox + 300, oy + 330);
  // Compares blue with red instead of naming an exact colour, so the picture's shading at that
  // point does not matter.
  EXPECT_GT(back.b, back.r + 60) << back.r << "," << back.g << "," << back.b;
  // The rounded panel: white inside, its grey frame at its left edge.
  Pixel inside = PixelAt(surface, ox + 560, oy + 292);
  // The sum reaches 765 only when all three channels are 255, that is, pure white.
  EXPECT_EQ(inside.r + inside.g + inside.b, 3 * 255);
  Pixel edge = PixelAt(surface, ox + 375, oy + 220);
  // A tolerance of 8 around 160 lets the smoothed edge of the frame vary between 152 and 168.
  EXPECT_NEAR(edge.r, 0xA0, 8);
  EXPECT_NEAR(edge.b, 0xA0, 8);
  // The labels' Chinese text is drawn: dark pixels inside the user label's box.
  int dark = 0;
  // The box is 55 by 20 pixels, 1100 in all; more than 20 dark ones are enough to show text
  // without tying the test to the exact glyphs.
  for (int y = oy + 155; y < oy + 175; ++y)
    for (int x = ox + 385; x < ox + 440; ++x) {
      Pixel p = PixelAt(surface, x, y);
      if (p.r + p.g + p.b < 200) ++dark;
    }
  EXPECT_GT(dark, 20);
  cairo_surface_destroy(surface);
}

// Every fixed text of the dialog fits its control in the dialog's font as the original's 9-point
// face did: the labels, the check box, the buttons, and each status text, the longest on two
// lines. The status line the operator sees first shows both its lines.
TEST_F(LoginDialog, TheFixedTextsFitTheirControls) {
  CLoginDlg dialog;
  // One text and the control that must hold it. The control is found by id unless window is set.
  struct Fit {
    int id;
    std::string text;
    bool wraps;     // a static that breaks its text into lines
    int room = 0;   // pixels the control keeps for itself (the check box's square)
    HWND window = nullptr;  // for controls without an id of their own
  };
  char timer[64], download[128];
  // 999 gives the countdown three digits, so the text is measured at a wide value.
  std::snprintf(timer, sizeof timer, kLoginTimerFormat, 999);
  std::snprintf(download, sizeof download, kLoginTimerUpdateFormat, "Quintara.exe", 999);
  std::vector<Fit> fits = {
      {CLoginDlg::IDC_KEY_CHECK, kLoginKeyCheckText, false, 18},
      {CLoginDlg::IDC_LOGIN, kLoginButtonText, false},
      {IDCANCEL, kLoginCancelText, false},
      {CLoginDlg::IDC_SERVER_BUTTON, kLoginServerButtonText, false},
  };
  // The casts give the braces' elements one type, which the loop needs; the two buffers are char
  // arrays, unlike the constants.
  for (const char* status : {kLoginMsgNoKey, kLoginMsgKeyIncomplete, kLoginMsgNoUser, kLoginMsgNoPassword,
                             kLoginMsgTypedMode, static_cast<const char*>(timer), static_cast<const char*>(download)})
    fits.push_back({CLoginDlg::IDC_STATUS, status, true});
  // Filled in by the script and checked after DoModal. Zero fails those checks, so a script that
  // never ran cannot pass.
  int lines = 0;
  int inkRows[2] = {0, 0};
  DriveLoginDialog({
      [&](HWND d) {
        // The two labels have no id: found by their texts.
        for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          char text[64] = {};
          GetWindowTextA(child, text, sizeof text);
          if (std::string(text) == kLoginUserLabel || std::string(text) == kLoginPasswordLabel)
            fits.push_back({0, text, true, 0, child});
        }
        // Runs after the labels have been added, since it walks the finished list.
        for (const Fit& fit : fits) {
          SCOPED_TRACE(fit.text);
          HWND control = fit.window ? fit.window : GetDlgItem(d, fit.id);
          // Reports the absent control and goes on, so that one gap does not hide the results for
          // the other texts.
          if (!control) {
            ADD_FAILURE() << "no control";
            continue;
          }
          RECT client;
          GetClientRect(control, &client);
          HDC dc = GetDC(control);
          // A fresh device context carries the system font, so the control's own font is selected
          // first; otherwise the measured size would not be the drawn one.
          HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
          // DT_CALCRECT draws nothing and writes the needed size back here. A wrapping text keeps
          // this width and grows downwards, and widens just for a word that is too long; a single
          // line grows to the right. A check box 120 wide with a room of 18 offers 102.
          RECT need{0, 0, client.right - fit.room, 0};
          DrawTextA(dc, fit.text.c_str(), -1, &need,
                    DT_CALCRECT | DT_NOPREFIX | (fit.wraps ? DT_WORDBREAK : DT_SINGLELINE));
          TEXTMETRICA metrics{};
          GetTextMetricsA(dc, &metrics);
          // The old font goes back before the device context is released.
          SelectObject(dc, old);
          ReleaseDC(control, dc);
          EXPECT_LE(metrics.tmHeight, 12) << "the dialog font's lines are 12 pixels high";
          EXPECT_LE(need.right, client.right - fit.room);
          EXPECT_LE(need.bottom, client.bottom);
          // Rounds up to whole lines: with a line height of 12, a bottom of 24 gives (24 + 11) /
          // 12 = 2, and 25 gives 3.
          if (fit.text == kLoginMsgNoKey) lines = (need.bottom + metrics.tmHeight - 1) / metrics.tmHeight;
        }
        // The status text the dialog opens with (no key here), as the operator sees it: ink in
        // the upper and the lower half of its control.
        std::string png = root_ + "/status.png";
        HWND status = GetDlgItem(d, CLoginDlg::IDC_STATUS);
        EXPECT_EQ(StatusText(d), kLoginMsgNoKey);
        EXPECT_TRUE(winlayer::WindowToPng(status, png));
        cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
        int height = cairo_image_surface_get_height(surface);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            Pixel p = PixelAt(surface, x, y);
            // Sums below 300 count as ink. With a height of 25, rows 0 to 11 go to the first
            // counter and rows 12 to 24 to the second.
            if (p.r + p.g + p.b < 300) ++inkRows[y < height / 2 ? 0 : 1];
          }
        cairo_surface_destroy(surface);
        return true;
      },
      Cancel(),
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Exactly two: the text really wraps, and the ink counts below show that both lines are visible
  // and not just measured.
  EXPECT_EQ(lines, 2);
  EXPECT_GT(inkRows[0], 30);
  EXPECT_GT(inkRows[1], 30);
}

// The status is drawn without a background of its own: a shorter text that replaces the two-line
// one the dialog opens with leaves no trace of the old second line once the dialog has painted.
TEST_F(LoginDialog, ANewStatusTextIsNotDrawnOverTheOldOne) {
  CLoginDlg dialog;
  // Counts dark pixels in the lower half of the status control, where the second line stands. A
  // failed picture gives -1, which satisfies neither check at the end and so cannot pass for an
  // empty half.
  auto lowerInk = [this](HWND d) {
    std::string png = root_ + "/status.png";
    if (!winlayer::WindowToPng(GetDlgItem(d, CLoginDlg::IDC_STATUS), png)) return -1;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    int height = cairo_image_surface_get_height(surface), ink = 0;
    for (int y = height / 2; y < height; ++y)
      for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
        Pixel p = PixelAt(surface, x, y);
        if (p.r + p.g + p.b < 300) ++ink;
      }
    cairo_surface_destroy(surface);
    return ink;
  };
  int before = 0, after = 0;
  DriveLoginDialog({
      Check([&](HWND d) {
        // Paints the opening text before measuring, so that the old second line is really there to
        // be left behind.
        winlayer::PaintWindowNow(d);
        before = lowerInk(d);
      }),
      TypedMode(),
      Check([&](HWND d) {
        EXPECT_EQ(StatusText(d), kLoginMsgTypedMode);
        // No PaintWindowNow here, unlike the first measurement: clearing the old line is left to
        // the dialog's own reaction to the new text.
        after = lowerInk(d);
      }),
      Cancel(),
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Without this check a status that was never drawn would also give 0 afterwards, and the test
  // would prove nothing.
  EXPECT_GT(before, 30);
  EXPECT_EQ(after, 0);
}

TEST_F(LoginDialog, AKeyLoginSendsTheKeysValuesAndMarksTheSession) {
  // Set before the dialog is opened, because the first step already expects the key's name in the
  // user edit.
  UseKey("Present=1\nStatus=0\nValue1=TKX-0002\nValue2=7F3A9C21\nValue3=lihua\n");
  CLoginDlg dialog;
  DriveLoginDialog({
      Check([](HWND d) {
        char user[64] = {};
        GetDlgItemTextA(d, CLoginDlg::IDC_USER, user, sizeof(user));
        EXPECT_STREQ(user, "lihua");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CLoginDlg::IDC_USER)));
        EXPECT_FALSE(IsVisible(d, CLoginDlg::IDC_STATUS));
        // The password is the one thing the operator supplies; there is no TypedMode step, so the
        // dialog stays in key mode.
        SetDlgItemTextA(d, CLoginDlg::IDC_PASSWORD, "lh-2024-demo");
      }),
      PressEnterInPassword(),
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.m_bTokenixLogin);
  // The key holds "lihua", so this name can have come only from the server's reply.
  EXPECT_EQ(dialog.m_profile.m_userName, "李华");
  EXPECT_EQ(server_.RequestCount(), 1u);
}

// A present key with one empty value is refused just like one with two, as the last case shows
// with Value2 alone missing.
TEST_F(LoginDialog, AnAbsentKeyOrOneWithEmptyValuesShowsItsTextAndSendsNothing) {
  struct Case {
    const char* settings;
    const char* status;
  } cases[] = {
      {"Present=0\n", kLoginMsgNoKey},
      {"Present=1\nStatus=0\nValue1=\nValue2=\nValue3=lihua\n", kLoginMsgKeyIncomplete},
      {"Present=1\nStatus=0\nValue1=TKX-0002\nValue2=\nValue3=lihua\n", kLoginMsgKeyIncomplete},
  };
  for (const auto& c : cases) {
    UseKey(c.settings);
    CLoginDlg dialog;
    // Takes "<hidden>" when the status is not visible, so a right text in a hidden control does
    // not pass.
    std::string shown;
    DriveLoginDialog({
        Check([](HWND d) { SetDlgItemTextA(d, CLoginDlg::IDC_PASSWORD, "lh-2024-demo"); }),
        PressEnterInPassword(),
        Check([&shown](HWND d) { shown = IsVisible(d, CLoginDlg::IDC_STATUS) ? StatusText(d) : "<hidden>"; }),
        Cancel(),
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, c.status) << c.settings;
    EXPECT_FALSE(dialog.m_bTokenixLogin && server_.RequestCount() > 0) << c.settings;
  }
  // The server is shared by the three cases, so this one count covers them together.
  EXPECT_EQ(server_.RequestCount(), 0u);
}

// The table fixes how an answer is read: a status before "|", where 0 means valid, then fields
// split at "##". A fourth field is ignored. With two fields the second goes to value3 and value2
// keeps what it had. A missing or non-zero status makes the answer invalid, but the values are
// still taken.
TEST_F(LoginDialog, TheKeyHelperParsesAnswersAndNeverAsksADeadControl) {
  struct Case {
    const char* answer;
    bool valid;
    const char* value1;
    const char* value2;
    const char* value3;
  } cases[] = {
      {"0|a##b##c##rest", true, "a", "b", "c"},
      {"0|a##b", true, "a", "old", "b"},
      {"a##b##c", false, "a", "b", "c"},
      {"7|a##b##c", false, "a", "b", "c"},
  };
  // Registers the standard window classes, so that "Static" can be created here without a dialog
  // having done it.
  winlayer::EnsureStandardControls();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  for (const auto& c : cases) {
    UseKey(std::string("Present=1\nAnswer=") + c.answer + "\n");
    CTokenixHelper helper;
    // A marker that shows whether ReadKeyInfo wrote value2 or left it alone, as in the "0|a##b"
    // case.
    helper.m_value2 = "old";
    EXPECT_EQ(helper.ReadKeyInfo(&parent), c.valid) << c.answer;
    EXPECT_EQ(helper.m_value1, c.value1) << c.answer;
    EXPECT_EQ(helper.m_value2, c.value2) << c.answer;
    EXPECT_EQ(helper.m_value3, c.value3) << c.answer;
  }
  UseKey("Present=1\n");
  CTokenixHelper helper;
  EXPECT_TRUE(helper.Verify(&parent));
  // Kept to compare after the second Verify: an equal handle means the control was reused.
  HWND first = helper.m_ctrl.m_hWnd;
  EXPECT_TRUE(helper.Verify(&parent));
  EXPECT_EQ(helper.m_ctrl.m_hWnd, first);  // created once
  parent.DestroyWindow();
  EXPECT_FALSE(helper.Verify(&parent));  // its parent is gone: nothing is asked
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_TRUE(helper.Verify(&other));  // made again under the new parent
  EXPECT_FALSE(helper.Verify(nullptr));
  UseKey("Present=0\n");
  // The helper has just succeeded under this same parent, so the refusal shows that the key is
  // asked again and the earlier answer is not kept.
  EXPECT_FALSE(helper.Verify(&other));
  other.DestroyWindow();
}
