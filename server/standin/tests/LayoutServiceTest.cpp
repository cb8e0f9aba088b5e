// The stand-in server's seat layouts over HTTP on loopback, with the demo data: the layouts
// seeded from the demo halls, who may reach them, each change checked and applied in one
// transaction (a refused change leaves the database as it was), and a session's own layout.
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CodePage.h"
#include "LayoutProtocol.h"
#include "LayoutService.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "VenueService.h"

namespace {

// Fixture in which each test gets its own temporary directory with a copy of the demo data, its
// own server and a logged-in session. Tests act over HTTP and then read the server's SQLite file
// directly, so a reply that claims success is checked against what was really stored.
class LayoutServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array; data_ then
    // keeps a copy of the path after the array is gone.
    char pattern[] = "/tmp/standin-layout-XXXXXX";
    data_ = mkdtemp(pattern);
    std::filesystem::copy_file(STANDIN_DEMO_DATA, data_ + "/" + kDemoDataFileName);
    standin::AddLayoutService(server_);
    // Port 0 leaves the choice to the system, so runs side by side do not collide; the helpers ask
    // server_.Port() for the real one. A fatal failure here or at the login below skips the test
    // body, but TearDown still runs.
    ASSERT_TRUE(server_.Start(data_, 0)) << server_.Error();
    cookie_ = Login("lihua", "lh-2024-demo");
    ASSERT_FALSE(cookie_.empty());
  }
  void TearDown() override {
    // The server has to stop before its directory is removed, or it would still be working on
    // files that are being deleted.
    server_.Stop();
    std::filesystem::remove_all(data_);
  }

  // Returns the cookie as "name=value", ready to send back: everything from the first ';' of
  // Set-Cookie is dropped, so "JSESSIONID=abc; Path=/" gives "JSESSIONID=abc". Without a reply or
  // the header the result is empty, which callers check. User and password go into the body
  // unencoded, so they must not hold characters that a form would escape.
  std::string Login(const std::string& user, const std::string& password) {
    httplib::Client client("127.0.0.1", server_.Port());
    auto reply = client.Post(kServerBasePath, std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix +
                                                  kMacField + "00",
                             "application/x-www-form-urlencoded");
    if (!reply) return {};
    std::string header = reply->get_header_value("Set-Cookie");
    return header.substr(0, header.find(';'));
  }
  // An empty cookie argument means the fixture's own login, not a request without a cookie; a test
  // that wants no valid session has to pass a made-up one.
  std::string Post(const char* path, const std::string& body, const std::string& cookie = "") {
    httplib::Client client("127.0.0.1", server_.Port());
    httplib::Headers headers;
    headers.emplace("Cookie", cookie.empty() ? cookie_ : cookie);
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    // The server speaks its code page on the wire; the texts compared here are UTF-8.
    return result ? standin::DecodeText(result->body, standin::CodePage::kGbk) : std::string("<no reply>");
  }
  std::string MessageOf(const std::string& reply) {
    size_t open = reply.find(kMessageOpenTag), close = reply.find(kMessageCloseTag);
    if (open == std::string::npos || close == std::string::npos) return "<none>";
    open += std::char_traits<char>::length(kMessageOpenTag);
    return reply.substr(open, close - open);
  }
  // The marker has to stand after some other text: a message that begins with it (position 0) does
  // not count as a success, nor does one without it.
  static bool Succeeded(const std::string& message) {
    size_t at = message.find(kSuccessMarker);
    return at != std::string::npos && at > 0;
  }
  // Each call opens its own read-only connection, so it sees only what the server has committed.
  // Columns and rows are joined by the same "|": the rows (a, 1) and (b, 2) read "a|1|b|2". NULL
  // reads as empty text, and a database or statement that cannot be opened gives an empty result
  // instead of an error.
  std::string Query(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2((data_ + "/" + kDatabaseFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            // The separator depends on the text gathered so far, so empty values at the very start
            // leave no trace in the result.
            if (!result.empty()) result += "|";
            result += text ? reinterpret_cast<const char*>(text) : "";
          }
        }
      }
      // Finalizing a null statement does nothing, so this also covers a failed prepare. The close
      // below runs even after a failed open, because SQLite can hand out a handle that must be
      // released in that case too.
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
  }
  // Every column of every seat in all layouts, in a fixed order, so two equal digests mean that no
  // seat was added, removed or altered in between. The layouts table itself is not part of it.
  std::string Digest() { return Query("SELECT * FROM layout_seats ORDER BY layout, id"); }
  // Asks for the stalls' layout with the fixture's login; area and layout key belong together
  // here, as the server refuses a key from another area.
  std::string Load() { return Post(kLayoutLoadPath, std::string(kKeyVenue) + "A01" + kKeyLayoutCode + "L-A01"); }

  std::string data_;
  // Session of the maintainer logged in by SetUp; Post sends it unless told otherwise.
  std::string cookie_;
  standin::StandInServer server_;
};

TEST_F(LayoutServiceTest, TheDemoHallsAreSeededAndOnlyTheirMaintainersReachThem) {
  std::string reply = Load();
  // Position 0, not merely present: nothing may come before the prologue.
  EXPECT_EQ(0u, reply.find(kReplyPrologue));
  EXPECT_NE(std::string::npos, reply.find("<rows>46</rows><cols>72</cols>"));
  EXPECT_NE(std::string::npos, reply.find(std::string(kMapCaptionClose) + kMapDocOpen));  // the editor's cut
  // The grid of 46 by 72 has 3312 cells, so 150 of them hold no seat. Later tests use such gaps,
  // for example column 19, as free targets.
  EXPECT_EQ("3162", Query("SELECT COUNT(*) FROM layout_seats WHERE layout = 'L-A01'"));
  EXPECT_EQ("L-A01|L-A02|L-B01", Query("SELECT id FROM layouts ORDER BY id"));  // no layout for the boxes
  // One seat keeps a section no list offers any more.
  EXPECT_EQ("A01-5-10|A01-S7", Query("SELECT id, section FROM layout_seats WHERE section NOT IN"
                                     " ('A01-S1','A01-S2','A01-S3','A01-S4') AND layout = 'L-A01'"));
  const std::string before = Digest();

  // Without a session, or as an operator without the layout page, nothing is reached.
  EXPECT_EQ(standin::kNotLoggedInText, Post(kLayoutLoadPath, "area=A01&layout=L-A01", "JSESSIONID=forged"));
  // This operator logs in successfully, so the two refusals that follow come from the missing
  // right and not from a missing session. Both a change and a mere load are tried.
  std::string seller = Login("zhangmin", "zm-2024-demo");
  ASSERT_FALSE(seller.empty());
  EXPECT_EQ(standin::kLayoutMsgNoRight, MessageOf(Post(kSendSeatsPath, "layout=L-A01&seats=A01-20-10,", seller)));
  EXPECT_EQ(standin::kLayoutMsgNoRight, MessageOf(Post(kLayoutLoadPath, "area=A01&layout=L-A01", seller)));
  EXPECT_EQ(before, Digest());

  // A layout key the area does not have, and a quantity area: no layout.
  EXPECT_EQ(standin::kLayoutMsgNoLayout, MessageOf(Post(kLayoutLoadPath, "area=A01&layout=L-B01")));
  EXPECT_EQ(standin::kLayoutMsgNoLayout, MessageOf(Post(kLayoutLoadPath, "area=A03&layout=L-A03")));
}

// Each refused change says why and leaves every seat as it was.
TEST_F(LayoutServiceTest, EveryRefusedChangeLeavesTheDatabaseAsItWas) {
  Load();
  const std::string before = Digest();
  // Valid fields shared by the single-seat cases; each case puts its number in front and its
  // position behind. "10%3A19" is 10:19, a free cell in row 10, while 10:18 is held by seat
  // A01-10-18.
  const std::string save = std::string("&kind=P2&section=A01-S1&seatrow=A01-S1-R10&area=A01&layout=L-A01&hall=H01&state=0");
  // A copy request is a set of parallel lists with a comma after each item, one item per copy;
  // only the option is a single value. All lists must have the same length, which one of the cases
  // breaks.
  const std::string copyOf = "area=A01,&layout=L-A01,&hall=H01,&option=0&na=5,&nb=5,&kind=P2,&section=A01-S1,&seatrow=,&state=Y,";
  // In a move, ids and pos are parallel lists and free names the targets that are empty
  // beforehand. Moving A01-20-18 to 20:19 therefore needs "20:19," in free, and leaving it out is
  // answered as stale. Limits are tried one step outside: row 47 of 46 and column 73 of 72. In the
  // body-key case "12%26x%3D1" decodes to "12&x=1", which has to stay one bad number and not
  // become a second field.
  struct Case {
    const char* name;
    const char* path;
    std::string body;
    const char* message;
  } cases[] = {
      {"number 0", kNewSeatPath, "number=0" + save + "&pos=10%3A19", standin::kLayoutMsgBadNumber},
      {"number 1000", kNewSeatPath, "number=1000" + save + "&pos=10%3A19", standin::kLayoutMsgBadNumber},
      {"letters after the digits", kNewSeatPath, "number=12ab" + save + "&pos=10%3A19", standin::kLayoutMsgBadNumber},
      {"a number with a body key", kNewSeatPath, "number=12%26x%3D1" + save + "&pos=10%3A19", standin::kLayoutMsgBadNumber},
      {"an unknown kind", kNewSeatPath, "number=5&kind=P9&area=A01&layout=L-A01&hall=H01&state=0&pos=10%3A19",
       standin::kLayoutMsgUnknownKind},
      {"a section no longer listed", kNewSeatPath,
       "number=5&kind=P2&section=A01-S7&area=A01&layout=L-A01&hall=H01&state=0&pos=10%3A19", standin::kLayoutMsgUnknownSection},
      {"a row of another section", kNewSeatPath,
       "number=5&kind=P2&section=A01-S1&seatrow=A01-S2-R10&area=A01&layout=L-A01&hall=H01&state=0&pos=10%3A19",
       standin::kLayoutMsgUnknownRow},
      {"a new seat outside the layout", kNewSeatPath, "number=5" + save + "&pos=47%3A19", standin::kLayoutMsgOutOfRange},
      {"a new seat on a seat", kNewSeatPath, "number=5" + save + "&pos=10%3A18", standin::kLayoutMsgTaken},
      {"a new seat with an id", kNewSeatPath, "number=5" + save + "&pos=10%3A19&ids=A01-10-18", standin::kLayoutMsgBadRequest},
      {"an unknown seat", kSaveSeatPath, "number=5" + save + "&pos=10%3A18&ids=NOPE", standin::kLayoutMsgUnknownSeat},
      {"a seat not where it stands", kSaveSeatPath, "number=5" + save + "&pos=10%3A17&ids=A01-10-18", standin::kLayoutMsgStale},
      {"another hall", kSaveSeatPath,
       "number=5&kind=P2&area=A01&layout=L-A01&hall=H02&state=0&pos=10%3A18&ids=A01-10-18", standin::kLayoutMsgNoLayout},
      {"a state that is no flag", kSaveSeatPath,
       "number=5&kind=P2&area=A01&layout=L-A01&hall=H01&state=2&pos=10%3A18&ids=A01-10-18", standin::kLayoutMsgBadRequest},
      {"a session's path for the hall", kComposedSaveSeatPath, "number=5" + save + "&pos=10%3A19&new=1",
       standin::kLayoutMsgNoLayout},
      {"remove with one unknown id", kSendSeatsPath, "layout=L-A01&seats=A01-20-10,NOPE,", standin::kLayoutMsgUnknownSeat},
      {"remove nothing", kSendSeatsPath, "layout=L-A01&seats=", standin::kLayoutMsgNothing},
      {"move onto an unmoved seat", kMoveSeatsPath, "area=A01&ids=A01-20-10,&pos=20:11,&free=", standin::kLayoutMsgTaken},
      {"move out of the layout", kMoveSeatsPath, "area=A01&ids=A01-20-72,&pos=20:73,&free=20:73,",
       standin::kLayoutMsgOutOfRange},
      {"two seats onto one cell", kMoveSeatsPath, "area=A01&ids=A01-20-17,A01-20-18,&pos=20:19,20:19,&free=20:19,",
       standin::kLayoutMsgTaken},
      {"free targets that do not match", kMoveSeatsPath, "area=A01&ids=A01-20-18,&pos=20:19,&free=", standin::kLayoutMsgStale},
      {"one seat twice", kMoveSeatsPath, "area=A01&ids=A01-20-18,A01-20-18,&pos=20:19,21:19,&free=20:19,21:19,",
       standin::kLayoutMsgUnknownSeat},
      {"fewer targets than seats", kMoveSeatsPath, "area=A01&ids=A01-20-17,A01-20-18,&pos=20:19,&free=20:19,",
       standin::kLayoutMsgBadRequest},
      {"copy onto a seat", kCopySeatsPath, copyOf + "&pos=20:18,", standin::kLayoutMsgTaken},
      {"copy with number B over its section's limit", kCopySeatsPath,
       "area=A01,&layout=L-A01,&hall=H01,&option=1&na=5,&nb=19,&kind=P2,&section=A01-S1,&seatrow=,&state=Y,&pos=20:19,",
       standin::kLayoutMsgBadNumberB},
      {"copy with a state that is no flag", kCopySeatsPath,
       "area=A01,&layout=L-A01,&hall=H01,&option=0&na=5,&nb=5,&kind=P2,&section=,&seatrow=,&state=Q,&pos=20:19,",
       standin::kLayoutMsgBadRequest},
      {"copy with lists of other lengths", kCopySeatsPath,
       "area=A01,&layout=L-A01,&hall=H01,&option=0&na=5,6,&nb=5,&kind=P2,&section=,&seatrow=,&state=Y,&pos=20:19,",
       standin::kLayoutMsgBadRequest},
      {"two copies onto one cell", kCopySeatsPath,
       "area=A01,A01,&layout=L-A01,L-A01,&hall=H01,H01,&option=0&na=5,6,&nb=5,5,&kind=P2,P2,&section=,,&seatrow=,,"
       "&state=Y,Y,&pos=20:19,20:19,",
       standin::kLayoutMsgTaken},
      {"copy with no copies", kCopySeatsPath, "area=&layout=&hall=&option=0&na=&nb=&pos=&kind=&section=&seatrow=&state=",
       standin::kLayoutMsgNothing},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, since all of them fail on the same lines below.
    SCOPED_TRACE(c.name);
    std::string message = MessageOf(Post(c.path, c.body));
    EXPECT_EQ(c.message, message);
    // Guards the wording as well: a refusal text must not look like a success under the marker
    // rule.
    EXPECT_FALSE(Succeeded(message));
    // Compared with the one digest taken before the loop, so a case that slips through also makes
    // the later ones fail; the first failure is the one to look at.
    EXPECT_EQ(before, Digest());
  }
}

// Moves must be judged on the final arrangement, not seat by seat: a target counts as free when
// the seat on it leaves in the same request. The second half follows the ids given to copies and
// new seats.
TEST_F(LayoutServiceTest, SeatsTakeEachOthersCellsInOneMove) {
  Load();
  // Three seats one to the right, the first two onto cells the others leave.
  std::string message =
      MessageOf(Post(kMoveSeatsPath, "area=A01&ids=A01-20-16,A01-20-17,A01-20-18,&pos=20:17,20:18,20:19,&free=20:19,"));
  EXPECT_TRUE(Succeeded(message)) << message;
  // Sorted by column, the ids show who sits where: 17 holds A01-20-16, 18 holds A01-20-17 and 19
  // holds A01-20-18. A seat keeps its id when it moves, so after this an id no longer tells the
  // column. Only 20:19 was listed as free, since the other two targets were occupied at the start.
  EXPECT_EQ("A01-20-16|A01-20-17|A01-20-18",
            Query("SELECT id FROM layout_seats WHERE layout = 'L-A01' AND row = 20 AND col BETWEEN 17 AND 19 ORDER BY col"));
  // Two seats swap their cells.
  message = MessageOf(Post(kMoveSeatsPath, "area=A01&ids=A01-30-1,A01-30-2,&pos=30:2,30:1,&free="));
  EXPECT_TRUE(Succeeded(message)) << message;
  // In a swap no target is empty beforehand, so the free list is empty, and storing the seats one
  // after the other would meet an occupied cell at the first step.
  EXPECT_EQ("A01-30-2|A01-30-1",
            Query("SELECT id FROM layout_seats WHERE layout = 'L-A01' AND row = 30 AND col <= 2 ORDER BY col"));
  // Copies get ids never used before; a removed id stays unused.
  message = MessageOf(Post(kCopySeatsPath,
                           "area=A01,A01,&layout=L-A01,L-A01,&hall=H01,H01,&option=0&na=15,25,&nb=1,1,&kind=P2,P2,"
                           "&section=A01-S1,A01-S1,&seatrow=A01-S1-R21,A01-S1-R22,&state=Y,N,&pos=21:19,22:19,"));
  EXPECT_TRUE(Succeeded(message)) << message;
  // Column 19 has no seats below row 20, so only the two copies come back, numbered in the order
  // of the lists. State Y is stored as 0 and N as 1.
  EXPECT_EQ("A01-N1|15|0|A01-N2|25|1",
            Query("SELECT id, number_a, state FROM layout_seats WHERE layout = 'L-A01' AND col = 19 AND row > 20 ORDER BY row"));
  // Removes the seat with the highest number given so far, which is what makes the next id
  // telling: one derived from the seats still present would be A01-N2 again.
  EXPECT_TRUE(Succeeded(MessageOf(Post(kSendSeatsPath, "layout=L-A01&seats=A01-N2,"))));
  message = MessageOf(Post(kNewSeatPath, "number=7&kind=P2&section=&seatrow=&area=A01&layout=L-A01&hall=H01&pos=23%3A19&state=0"));
  EXPECT_TRUE(Succeeded(message)) << message;
  EXPECT_EQ("A01-N3", Query("SELECT id FROM layout_seats WHERE layout = 'L-A01' AND row = 23 AND col = 19"));
}

// Loading a hall's layout for a session creates a separate copy under the key "L-A01@SES-1001".
// The test then removes, moves and adds a seat in that copy and compares the hall's rows before
// and after.
TEST_F(LayoutServiceTest, ASessionGetsItsOwnCopyOnceAndTheHallKeepsItsLayout) {
  std::string composed = std::string(kComposedLayoutPrefix) + "L-A01" + kKeyHeaderField7 + "H01" + kKeySessionRef +
                         "SES-1001" + kKeyLayout + kComposedPiece5 + "46" + kComposedPiece6 + "72";
  std::string reply = Post(kComposedLayoutLoadPath, std::string(kKeyVenue) + "A01" + composed);
  EXPECT_NE(std::string::npos, reply.find("<sesRef>SES-1001</sesRef>")) << reply.substr(0, 600);
  EXPECT_NE(std::string::npos, reply.find("<layout>L-A01@SES-1001</layout>"));
  Post(kComposedLayoutLoadPath, std::string(kKeyVenue) + "A01" + composed);
  // A second copy made by the repeated load would show as two ids joined by "|".
  EXPECT_EQ("L-A01@SES-1001", Query("SELECT id FROM layouts WHERE session = 'SES-1001'"));
  // Taken before the session's changes, with every column, as the reference for the comparison at
  // the end.
  const std::string hall = Query("SELECT * FROM layout_seats WHERE layout = 'L-A01' ORDER BY id");

  // "%40" is the "@" of the session's layout key.
  std::string message = MessageOf(Post(kComposedSendSeatsPath, "layout=L-A01%40SES-1001&seats=A01-20-10,&sesref=SES-1001"));
  EXPECT_TRUE(Succeeded(message)) << message;
  // The hall's layout is no session's: its path and key do not reach it from a session.
  EXPECT_EQ(standin::kLayoutMsgNoLayout, MessageOf(Post(kComposedSendSeatsPath, "layout=L-A01&seats=A01-20-11,&sesref=SES-1001")));
  EXPECT_EQ(standin::kLayoutMsgNoLayout, MessageOf(Post(kSendSeatsPath, "layout=L-A01%40SES-1001&seats=A01-20-11,")));
  // This body carries no layout key; area and session reference alone decide which layout is
  // changed. The hall also has an A01-20-18, so a mix-up would show in its rows.
  message = MessageOf(Post(kComposedMoveSeatsPath, "area=A01&ids=A01-20-18,&pos=20:19,&free=20:19,&sesref=SES-1001"));
  EXPECT_TRUE(Succeeded(message)) << message;
  message = MessageOf(Post(kComposedSaveSeatPath,
                           "number=3&kind=P2&section=&seatrow=&area=A01&layout=L-A01%40SES-1001&hall=H01&pos=30%3A38&state=0"
                           "&new=1&sesref=SES-1001"));
  EXPECT_TRUE(Succeeded(message)) << message;
  // One seat removed and one added: 3162 - 1 + 1 = 3162. The move does not alter the count.
  EXPECT_EQ("3162", Query("SELECT COUNT(*) FROM layout_seats WHERE layout = 'L-A01@SES-1001'"));
  EXPECT_EQ(hall, Query("SELECT * FROM layout_seats WHERE layout = 'L-A01' ORDER BY id"));
  // A session of another hall has no layout of this area.
  std::string other = std::string(kComposedLayoutPrefix) + "L-A01" + kKeySessionRef + "SES-2001";
  EXPECT_EQ(standin::kLayoutMsgNoLayout, MessageOf(Post(kComposedLayoutLoadPath, std::string(kKeyVenue) + "A01" + other)));
}

}  // namespace
