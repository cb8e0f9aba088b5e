// The checkout's parts on their own: the collapsible panel's header and sizes for both kinds of
// owner, the record list's rows in both modes, the seat detail from the stand-in server, and the
// checkout, order and release bodies with texts that carry every separator.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "CollapsiblePanel.h"
#include "FormEncode.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "RecordListPanel.h"
#include "SaleTestInstall.h"
#include "ServerProtocol.h"
#include "TicketSaleDlg.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kOwnerTemplate = 9722;
constexpr int kContentTemplate = 9723;
// The owner is a popup that can stand alone; the content is a child window, to be placed inside a
// panel.
const winlayer::DialogTemplate kOwner{kOwnerTemplate, 0, 0, 300, 320, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
const winlayer::DialogTemplate kContent{kContentTemplate, 0, 0, 200, 64, WS_CHILD | DS_CONTROL, 0, "", "", 0, {}};
// Registered during static initialization, before a test creates a dialog by these numbers. The
// templates are defined above because objects in one source file are initialized from top to
// bottom.
winlayer::ResourceRegistration g_owner(kOwner);
winlayer::ResourceRegistration g_content(kContent);

// Stands in for the window around a panel and counts the layout requests, which shows whether a
// toggle reached the owner.
class TestOwner : public CDialog, public ICollapsibleOwner {
 public:
  TestOwner() : CDialog(kOwnerTemplate, nullptr) {}
  void RecalcLayout() override { ++relayouts; }
  int relayouts = 0;
};

// The child's outer rectangle in the parent's client coordinates, so the expected places do not
// depend on where the owner is on the screen.
CRect PlaceIn(CWnd& parent, CWnd& child) {
  CRect r;
  child.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  return r;
}

// Screen coordinates, for the top-level owner, whose own size and position are compared.
CRect Outer(CWnd& window) {
  CRect r;
  window.GetWindowRect(&r);
  return r;
}

using PanelTest = SaleTestInstall;

TEST_F(PanelTest, TheStateButtonCollapsesAndExpandsAndOnlyItCounts) {
  struct Point {
    POINT at;
    bool inside;
  };
  // The points sit on both sides of each edge: x from 60 to 77 and y from 3 to 21 are inside,
  // while 59, 78, 2 and 22 are just outside.
  const Point points[] = {{{60, 3}, true},  {{77, 21}, true},  {{69, 12}, true}, {{78, 10}, false},
                          {{59, 10}, false}, {{70, 22}, false}, {{70, 2}, false}, {{20, 12}, false}};
  for (const Point& p : points) EXPECT_EQ(p.inside, CCollapsiblePanel::InStateButton(p.at)) << p.at.x << "," << p.at.y;

  TestOwner owner;
  ASSERT_TRUE(owner.Create(kOwnerTemplate));
  CDialog content(kContentTemplate);
  CCollapsiblePanel panel;
  // The numbers are left 5, top 7 and right edge 405, not a width. The panel is therefore 400
  // wide, which is the content's right edge below.
  ASSERT_TRUE(panel.Create("标题", 5, 7, 405, &content, &owner));
  RECT contentClient;
  content.GetClientRect(&contentClient);
  // Measured from the created window, since the template's height of 64 is in dialog units and not
  // in pixels.
  const int contentHeight = contentClient.bottom;
  CRect r = PlaceIn(owner, panel);
  EXPECT_EQ((CRect{5, 7, 405, 7 + kPanelHeaderHeight + contentHeight}), r);
  CRect c = PlaceIn(panel, content);
  EXPECT_EQ((CRect{0, kPanelHeaderHeight, 400, kPanelHeaderHeight + contentHeight}), c);
  // A click on the title toggles nothing.
  ClickAt(panel.m_hWnd, 20, 12);
  EXPECT_FALSE(panel.m_collapsed);
  EXPECT_EQ(0, owner.relayouts);
  // Collapsed: the header alone, the content in place and of its size behind the panel's edge.
  ClickAt(panel.m_hWnd, 65, 10);
  EXPECT_TRUE(panel.m_collapsed);
  EXPECT_EQ(1, owner.relayouts);
  EXPECT_EQ((CRect{5, 7, 405, 7 + kPanelHeaderHeight}), PlaceIn(owner, panel));
  // The content must not be resized or moved on collapse, because expanding relies on its height
  // to get the panel's full size back.
  EXPECT_EQ(c, PlaceIn(panel, content));
  // Expanded again with its height.
  ClickAt(panel.m_hWnd, 65, 10);
  EXPECT_FALSE(panel.m_collapsed);
  EXPECT_EQ(2, owner.relayouts);
  EXPECT_EQ(r, PlaceIn(owner, panel));
  // The three pictures were loaded (and are freed with the panel): missing files give empty ones.
  EXPECT_NE(nullptr, panel.m_headerImage);
  EXPECT_NE(nullptr, panel.m_collapsedImage);
  EXPECT_NE(nullptr, panel.m_expandedImage);
  // Destroying the owner takes its child windows along while the panel and content objects still
  // exist.
  owner.DestroyWindow();
}

TEST_F(PanelTest, AKindOneOwnerShrinksAndGrowsByTwoHundredFiftyAndComesBackToItsHeight) {
  TestOwner owner;
  ASSERT_TRUE(owner.Create(kOwnerTemplate));
  // Made 600 high so that taking 250 away leaves a valid window of 350.
  owner.MoveWindow(100, 80, 500, 600);
  CDialog content(kContentTemplate);
  CCollapsiblePanel panel;
  ASSERT_TRUE(panel.Create("", 5, 5, 495, &content, &owner));
  panel.m_ownerKind = 1;
  CRect before = Outer(owner);
  ClickAt(panel.m_hWnd, 61, 4);
  // The bottom edge alone moves up by 250; the left, top and right edges stay.
  EXPECT_EQ((CRect{before.left, before.top, before.right, before.bottom - 250}), Outer(owner));
  ClickAt(panel.m_hWnd, 61, 4);
  EXPECT_EQ(before, Outer(owner));
  EXPECT_EQ(2, owner.relayouts);
  // Any other kind repaints only.
  panel.m_ownerKind = 2;
  ClickAt(panel.m_hWnd, 61, 4);
  // Still the two layouts from the kind 1 clicks: this click adds none and leaves the owner's size
  // alone.
  EXPECT_EQ(2, owner.relayouts);
  EXPECT_EQ(before, Outer(owner));
  owner.DestroyWindow();
}

// Reads the list back as text, row by row. Column 0 is the running number, so the numbering is
// compared along with the contents.
std::vector<std::vector<std::string>> Rows(CListCtrl& list, int columns) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(static_cast<LPCTSTR>(list.GetItemText(i, c)));
    rows.push_back(row);
  }
  return rows;
}

// A ticket in which just the seat key and the row text differ. Fields 1 to 8 are the texts a seat
// row shows in columns 1 to 8.
CSeatInfo Ticket(const std::string& key, const std::string& row) {
  CSeatInfo t;
  t.field0 = key;
  t.field1 = "池座";
  t.field2 = row;
  t.field3 = "7号";
  t.field4 = "1F";
  t.field5 = "7";
  t.field6 = "乙等";
  t.field7 = "480";
  t.field8 = "可售";
  t.field9 = "P3";
  return t;
}

// The row must exist. The messages are sent, not posted, so a modal dialog opened by the
// double-click runs inside this call, and the caller goes on after it has closed.
void DoubleClickRow(CListCtrl& list, int row) {
  RECT item;
  list.GetItemRect(row, &item, LVIR_BOUNDS);
  // As the mouse makes it: a click, then the second press that makes it a double-click.
  LPARAM at = MAKELPARAM(item.left + 10, (item.top + item.bottom) / 2);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
}

TEST_F(PanelTest, RecordRowsInBothModesAndNoSeatDetailWithoutASessionOrForAQuantityRow) {
  TestOwner owner;
  ASSERT_TRUE(owner.Create(kOwnerTemplate));
  // Quantity mode: one row per category with a quantity, numbered over the rows made; a checkout
  // of no tickets yet has no area name to show and still lists its categories.
  CRecordListPanel quantities;
  quantities.m_quantityMode = 1;
  // Runs parallel to the legend list filled below: the first category has no quantity and gets no
  // row, so the second one becomes row number 1.
  quantities.m_quantityTexts = {"", "3", "1"};
  for (const char* name : {"包厢", "包厢边座", "站席"}) {
    LegendRecord record;
    record.field[2] = std::string(name) == "包厢" ? "1280" : "980";
    record.field[3] = name;
    quantities.m_seatMapReply.legendList.push_back(record);
  }
  // Set so that the missing seat detail further down is due to the quantity mode and not to an
  // absent session.
  quantities.m_sessionKey = "SES-1001";
  ASSERT_TRUE(quantities.Create(&owner));
  using Table = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Table({{"1", "", "包厢边座（3 张票）", "980"}, {"2", "", "站席（1 张票）", "980"}}), Rows(quantities.m_list, 4));
  // Fill leaves the rows of creation time; a double-click on a quantity row opens nothing.
  quantities.Fill({Ticket("A01-1-1", "1排")});
  EXPECT_EQ(2, quantities.m_list.GetItemCount());
  // Reports a failure if any modal dialog opens. It lives to the end of the test, so it also
  // covers the double-click on the seat list without a session key.
  ModalScript none({[](HWND) {
    ADD_FAILURE() << "no seat detail";
    return true;
  }});
  DoubleClickRow(quantities.m_list, 0);

  // Seat mode: one row per ticket, fields 1 to 8; Fill replaces them. Without a session key a
  // double-click opens nothing.
  CRecordListPanel seats;
  // Given before Create, which makes the first rows from it; later rows come through Fill.
  seats.m_tickets = {Ticket("A01-25-7", "25排")};
  ASSERT_TRUE(seats.Create(&owner));
  EXPECT_EQ(Table({{"1", "池座", "25排", "7号", "1F", "7", "乙等", "480", "可售"}}), Rows(seats.m_list, 9));
  seats.Fill({Ticket("A01-3-7", "3排"), Ticket("A01-4-7", "4排")});
  EXPECT_EQ(2, seats.m_list.GetItemCount());
  EXPECT_EQ("4排", std::string(seats.m_list.GetItemText(1, 2)));
  DoubleClickRow(seats.m_list, 1);
  owner.DestroyWindow();
}

TEST_F(PanelTest, TheSeatDetailListsTheSeatsHoldFromTheServer) {
  // Clears the session's sold seats so that the seat asked for below is free to hold.
  Sql("DELETE FROM sale_seats WHERE session = 'SES-2001'");
  // This operator holds a seat.
  CHttpTask hold;
  // The hold is asked for directly, without a checkout dialog. The counts have to agree: one seat
  // name, one price key with count 1, and a total of 1.
  hold.SetRequest(server_->BaseUrl() + kCheckoutSeatPath, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie,
                  std::string(kKeySession) + "SES-2001" + kKeyMode + kFlagOn + kKeyPriceKeys + "Q1" + kKeyCounts + "1" +
                      kKeySeatNames + "B01-4-6" + kKeyTotal + "1",
                  nullptr);
  hold.PrepareRun();
  hold.Run();
  // An empty error element in the reply means that the hold was granted. Without it the detail
  // below would have nothing to show, so the test stops here.
  ASSERT_NE(std::string::npos, hold.m_request.m_response.find("<error/>")) << hold.m_request.m_response;

  TestOwner owner;
  ASSERT_TRUE(owner.Create(kOwnerTemplate));
  CRecordListPanel seats;
  seats.m_sessionKey = "SES-2001";
  CSeatInfo ticket = Ticket("B01-4-6", "4排");
  seats.m_tickets = {ticket};
  ASSERT_TRUE(seats.Create(&owner));
  std::vector<std::string> row, labels;
  ModalScript script({[&](HWND modal) {
    auto* detail = ModalScript::As<CSeatDetailDlg>(modal);
    // The rows come from the server after the dialog opens, so the step is tried again until there
    // is one.
    if (!detail || detail->m_list.GetItemCount() < 1) return false;
    for (int c = 0; c < 6; ++c) row.push_back(static_cast<LPCTSTR>(detail->m_list.GetItemText(0, c)));
    // The five labels follow the ticket's fields 1 to 5 in order. They are read before the
    // double-click below, which ends the dialog.
    for (int id = 1096; id <= 1100; ++id) {
      CString text;
      detail->GetDlgItemText(id, text);
      labels.push_back(static_cast<LPCTSTR>(text));
    }
    // A double-click on a detail row ends the dialog.
    DoubleClickRow(detail->m_list, 0);
    return true;
  }});
  DoubleClickRow(seats.m_list, 0);
  EXPECT_TRUE(script.Finished());
  // An assertion and not an expectation, because the lines below index into the row.
  ASSERT_EQ(6u, row.size());
  EXPECT_EQ("锁定", row[0]);
  // The hold's number is the server's own, so just its first letter is compared.
  EXPECT_EQ("H", row[1].substr(0, 1));
  EXPECT_EQ("demo", row[2]);
  EXPECT_EQ(std::vector<std::string>({"池座", "4排", "7号", "1F", "7"}), labels);
  owner.DestroyWindow();

  // Replies without the prologue, too short to hold one, or no XML: no rows and nothing thrown.
  CSeatDetailDlg parsed;
  ASSERT_TRUE(parsed.Create(kSeatDetailTemplate));
  parsed.ParseDetails("<detail/>");
  parsed.ParseDetails("");
  parsed.ParseDetails("garbage that is long enough to hold a prologue");
  EXPECT_EQ(0, parsed.m_list.GetItemCount());
  parsed.ParseDetails(std::string("<detail><d what=\"已售\" ref=\"D1-1\"/></detail>") + std::string(20, ' '));
  // A reply without a prologue is still parsed when it is long enough: its single element gives
  // one row.
  EXPECT_EQ(1, parsed.m_list.GetItemCount());
  parsed.DestroyWindow();
}

// A body cut as the server cuts it: at "&" into keys, "=" once, nothing decoded yet.
std::map<std::string, std::string> BodyFields(const std::string& body, size_t* pieces) {
  std::map<std::string, std::string> fields;
  *pieces = 0;
  size_t at = 0;
  // The end of the text counts as a separator, so the last piece is taken too; "at" then passes
  // the size and the loop ends.
  while (at <= body.size()) {
    size_t end = body.find('&', at);
    if (end == std::string::npos) end = body.size();
    std::string piece = body.substr(at, end - at);
    if (!piece.empty()) {
      ++*pieces;
      size_t equals = piece.find('=');
      // Cut at the first "=". A repeated key overwrites its field but still counts as a piece:
      // "a=1&a=2" gives 2 pieces and 1 field, and callers compare the two numbers to find a text
      // that broke out of its value.
      fields[piece.substr(0, equals)] = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
    }
    at = end + 1;
  }
  return fields;
}

// Splits first and decodes afterwards, so a separator inside a text survives: with a comma,
// "B%2CC,D" gives "B,C" and "D". An empty list gives one empty item, not none.
std::vector<std::string> SplitDecoded(const std::string& list, char separator) {
  std::vector<std::string> items;
  size_t at = 0;
  while (true) {
    size_t end = list.find(separator, at);
    items.push_back(FormDecode(list.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    if (end == std::string::npos) return items;
    at = end + 1;
  }
}

// Neither dialog gets a window: their fields are filled by hand and just the body texts are built.
// A value counts as intact when it comes back equal after the body is split and decoded.
TEST_F(PanelTest, TextsWithEverySeparatorStayOneValueInTheCheckoutOrderAndReleaseBodies) {
  const std::vector<std::string> hostile = {"A01-1-1&mode=2", "B,C", "D;E", "F|G", "H=I", "J%41", "K L+M", "N@1#2"};
  CTicketSaleDlg sale;
  // Sent unencoded, this would add a second total field to the body.
  sale.m_session.field[0] = "SES&total=9";
  sale.m_area.field[1] = "A03&x=1";
  CCheckoutDlg checkout(&sale);
  checkout.m_mode = 1;
  checkout.m_showSession = sale.m_session;
  for (size_t i = 0; i < hostile.size(); ++i) {
    CSeatInfo seat;
    seat.field0 = hostile[i];
    // The text three places on, wrapping round: seat 0 gets "F|G" and seat 5 the first text. The
    // eight price keys are thus all different and none is merged with another.
    seat.field9 = hostile[(i + 3) % hostile.size()];
    seat.field10 = i % 2 ? kFlagOn : "1|0";
    seat.field11 = "480.00;x";
    checkout.m_selection.push_back(seat);
    sale.m_selection.push_back(seat);
    // One hold key per seat, in the seats' order. The added "@" lets the release show how it
    // treats that sign.
    sale.m_priceReply.holdKeys.push_back({hostile[i] + "@h", ""});
  }
  struct Area {
    const char* kind;
    const char* path;
    std::vector<std::string> keys;
  };
  const Area areas[] = {
      {kFlagOn, kCheckoutSeatPath, {kFormSession, kFormMode, kFormPriceKeys, kFormCounts, kFormSeats, kFormTotal}},
      {kFlagOff, kCheckoutQuantityPath, {}},
  };
  for (const Area& area : areas) {
    // Both dialogs need the kind: the checkout body is built from the one and the release body
    // from the other.
    checkout.m_area.field[2] = area.kind;
    sale.m_area.field[2] = area.kind;
    const char* path = nullptr;
    std::string body = checkout.CheckoutBody(&path);
    EXPECT_STREQ(area.path, path);
    size_t pieces = 0;
    std::map<std::string, std::string> fields = BodyFields(body, &pieces);
    // Equal counts mean that no key appears twice.
    EXPECT_EQ(pieces, fields.size()) << body;
    EXPECT_EQ(FormDecode(fields[kFormSession]), sale.m_session.field[0]);
    EXPECT_EQ(FormDecode(fields[kFormMode]), kFlagOn);
    if (area.kind == std::string(kFlagOn)) {
      std::vector<std::string> keys;
      for (const auto& [key, value] : fields) keys.push_back(key);
      std::vector<std::string> expected = area.keys;
      // Sorted because the map hands out its keys in sorted order.
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, keys) << body;
      EXPECT_EQ(hostile, SplitDecoded(fields[kFormSeats], kListSep[0]));
      std::vector<std::string> priceKeys = SplitDecoded(fields[kFormPriceKeys], kListSep[0]);
      EXPECT_EQ(hostile.size(), priceKeys.size());
      EXPECT_EQ("8", FormDecode(fields[kFormTotal]));
    }

    // The release: the same values; a quantity area's at signs go as number signs.
    body = sale.ReleaseBody();
    fields = BodyFields(body, &pieces);
    EXPECT_EQ(3u, pieces) << body;
    std::vector<std::string> seats = hostile, holds;
    // The hold keys are made from the unchanged seat texts, before the signs are replaced below.
    for (std::string& hold : seats) holds.push_back(hold + "@h");
    if (area.kind != std::string(kFlagOn)) {
      // For a quantity area "N@1#2" is expected as "N#1#2", and its hold key as "N#1#2#h".
      for (std::string& text : seats) std::replace(text.begin(), text.end(), kQuantityKeyMark, kQuantityKeyMarkSent);
      for (std::string& text : holds) std::replace(text.begin(), text.end(), kQuantityKeyMark, kQuantityKeyMarkSent);
    }
    EXPECT_EQ(seats, SplitDecoded(fields[kFormSeats], kListSep[0]));
    EXPECT_EQ(holds, SplitDecoded(fields[kFormHoldKeys], kListSep[0]));
  }

  // The order: a line per seat, four fields each (three and the fixed last one), each its own.
  std::string lines = checkout.FormatItemLines(checkout.m_selection, kFlagOn);
  std::vector<std::string> split;
  size_t at = 0;
  // Cut at the record separator while still encoded, so a text carrying that separator unencoded
  // would show up as an extra line.
  for (size_t end; (end = lines.find(kRecordSep[0], at)) != std::string::npos; at = end + 1) split.push_back(lines.substr(at, end - at));
  split.push_back(lines.substr(at));
  ASSERT_EQ(hostile.size(), split.size()) << lines;
  size_t i = 0;
  for (const CSeatInfo& seat : checkout.m_selection) {
    std::vector<std::string> line = SplitDecoded(split[i++], kFieldSep[0]);
    // The line's order is seat key, price key, field 11 and then field 10, not the order of the
    // field numbers.
    EXPECT_EQ((std::vector<std::string>{seat.field0, seat.field9, seat.field11, seat.field10}), line);
  }
  std::string fixed = checkout.FormatItemLine(checkout.m_selection.front(), kFlagAlt);
  // With this flag the last field is a fixed text, but the line must still have four fields.
  EXPECT_EQ(4u, SplitDecoded(fixed, kFieldSep[0]).size());
  EXPECT_EQ(kFixedLineField, fixed.substr(fixed.size() - std::string(kFixedLineField).size()));
  // The caller supplies the session and the item lines; the sale screen adds the hold keys and the
  // area.
  std::string order = sale.OrderBody(std::string(kKeySession) + FormEncode(sale.m_session.field[0]) + kKeyOrderItems + lines);
  // Here "at" is reused to receive the number of pieces.
  std::map<std::string, std::string> fields = BodyFields(order, &at);
  EXPECT_EQ(at, fields.size());
  std::vector<std::string> holds;
  for (const std::string& seat : hostile) holds.push_back(seat + "@h");
  // The order parts its hold keys with the record separator, where the release uses the list
  // separator. Their "@" stays as it is, although the area is still of the quantity kind from the
  // loop's last round.
  EXPECT_EQ(holds, SplitDecoded(fields[kFormHoldKeys], kRecordSep[0]));
  EXPECT_EQ(sale.m_area.field[1], FormDecode(fields[kFormArea]));
}

}  // namespace
