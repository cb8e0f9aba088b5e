/*
 * Checks how CSessionProfile turns a login reply into its fields and how one profile is copied to
 * another. A single reply text, holding one operator, one office and two functions, feeds each
 * test, and the fixture puts COM start-up and shutdown around them. Together the expectations
 * require that each parse replaces the earlier result instead of adding to it.
 */
#include <string>

#include <gtest/gtest.h>

#include "ServerProtocol.h"
#include "SessionProfile.h"
#include "ole2.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, the answer when COM is already running on this thread. A
  // failure here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

const char kFullReply[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<reply><result>SUCCESS</result>"
    "<operator name=\"张敏\" id=\"1001\" role=\"售票员\" dept=\"票务部\"/>"
    "<office name=\"东城售票点\" id=\"0101\" city=\"北京\" type=\"窗口\"/>"
    "<funclist>\n  <func id=\"10\" name=\"售票管理\" url=\"\"/>\n"
    "  <func id=\"1001\" name=\"选座售票\" pid=\"10\" url=\"TicketSale\"/>\n</funclist></reply>";

}  // namespace

TEST_F(ProfileTest, FillsEveryFieldAndTheFunctionsInOrder) {
  CSessionProfile profile;
  // Set before the parse because the reply carries no cookie: parsing must leave this field alone.
  profile.m_sessionCookie = "cookie";
  ASSERT_TRUE(profile.ParseLoginReply(kFullReply));
  EXPECT_EQ(profile.m_sessionCookie, "cookie");
  EXPECT_EQ(profile.m_result, kStatusOk);
  EXPECT_EQ(profile.m_userName, "张敏");
  EXPECT_EQ(profile.m_userId, "1001");
  EXPECT_EQ(profile.m_userAttr3, "售票员");
  EXPECT_EQ(profile.m_userAttr4, "票务部");
  EXPECT_EQ(profile.m_siteName, "东城售票点");
  // The leading zero survives only while ids are kept as text; a number would give 101.
  EXPECT_EQ(profile.m_siteId, "0101");
  EXPECT_EQ(profile.m_siteAttr3, "北京");
  EXPECT_EQ(profile.m_siteAttr4, "窗口");
  ASSERT_EQ(profile.m_functions.size(), 2u);
  const FunctionEntry& top = profile.m_functions.front();
  EXPECT_EQ(top.m_id, "10");
  EXPECT_EQ(top.m_title, "售票管理");
  // The first func has no pid attribute, which reads as an empty string.
  EXPECT_EQ(top.m_parentId, "");
  const FunctionEntry& child = profile.m_functions.back();
  EXPECT_EQ(child.m_parentId, "10");
  EXPECT_EQ(child.m_url, "TicketSale");
}

TEST_F(ProfileTest, EachReplyStartsFromACleanProfile) {
  CSessionProfile profile;
  ASSERT_TRUE(profile.ParseLoginReply(kFullReply));
  // A second success does not grow the list.
  ASSERT_TRUE(profile.ParseLoginReply(kFullReply));
  EXPECT_EQ(profile.m_functions.size(), 2u);
  // A reply without result, operator or office leaves them empty, not stale.
  ASSERT_TRUE(profile.ParseLoginReply("<reply/>"));
  EXPECT_EQ(profile.m_result, "");
  EXPECT_EQ(profile.m_userName, "");
  EXPECT_EQ(profile.m_siteId, "");
  EXPECT_TRUE(profile.m_functions.empty());
  // A text that is not XML fails and leaves no earlier success behind.
  ASSERT_TRUE(profile.ParseLoginReply(kFullReply));
  EXPECT_FALSE(profile.ParseLoginReply("<html>502 Bad Gateway"));
  EXPECT_EQ(profile.m_result, "");
  EXPECT_FALSE(profile.ParseLoginReply(""));
}

TEST_F(ProfileTest, CopiesAllFieldsAndReplacesTheList) {
  CSessionProfile source, target;
  ASSERT_TRUE(source.ParseLoginReply(kFullReply));
  source.m_sessionCookie = "abc";
  // Tells replacing from appending: an append would leave three entries with "old" at the front.
  target.m_functions.push_back({"old", "old", "", ""});
  CSessionProfile::CopyFrom(target, source);
  EXPECT_EQ(target.m_sessionCookie, "abc");
  EXPECT_EQ(target.m_userName, "张敏");
  EXPECT_EQ(target.m_siteAttr4, "窗口");
  ASSERT_EQ(target.m_functions.size(), 2u);
  EXPECT_EQ(target.m_functions.front().m_id, "10");
  // Copying a profile onto itself must not empty the list before reading it.
  CSessionProfile::CopyFrom(target, target);
  EXPECT_EQ(target.m_functions.size(), 2u);
  EXPECT_EQ(target.m_userId, "1001");
}
