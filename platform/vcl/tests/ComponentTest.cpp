/*
 * Checks who frees components and in what order, how text and string lists are handled, and how
 * parameters are looked up. Each test builds its own objects and shares no state.
 */
#include <gtest/gtest.h>

#include "ADODB.hpp"
#include "Classes.hpp"
#include "SysUtils.hpp"

using namespace vcl;

namespace {

// Logs its name when destroyed, so a test can compare the order; the log must outlive the object.
class Tracked : public TComponent {
 public:
  Tracked(TComponent* owner, std::vector<std::string>* log, std::string name) : TComponent(owner), log_(log) {
    Name = std::move(name);
  }
  ~Tracked() override { log_->push_back(Name); }

 private:
  std::vector<std::string>* log_;
};

TEST(Component, OwnerFreesItsComponentsLastFirst) {
  std::vector<std::string> freed;
  {
    Tracked root(nullptr, &freed, "root");
    new Tracked(&root, &freed, "a");
    auto* b = new Tracked(&root, &freed, "b");
    new Tracked(b, &freed, "b1");
    auto* c = new Tracked(&root, &freed, "c");
    delete c;  // freed early: the owner forgets it
    EXPECT_EQ(root.ComponentCount(), 2);
  }
  // The destructor of root logs first, then its base class frees the children: b before a, with b1
  // going as part of b.
  EXPECT_EQ(freed, (std::vector<std::string>{"c", "root", "b", "b1", "a"}));
}

TEST(Component, DatasetOutlivingItsConnectionIsSafe) {
  TComponent owner(nullptr);
  auto* query = new TADOQuery(&owner);
  {
    TADOConnection connection(nullptr);
    query->SetConnection(&connection);
  }
  // The connection died at the end of the block; the query, still owned by owner, must have
  // dropped its pointer to it.
  EXPECT_EQ(query->Connection(), nullptr);
  EXPECT_THROW(query->Open(), EADOError);
}

TEST(Text, TrimAndUpperCase) {
  const struct {
    const char* in;
    const char* trimmed;
  } cases[] = {{"  12 ", "12"}, {"\t\r\n12\x01", "12"}, {"", ""}, {"   ", ""}, {" 中 文 ", "中 文"}};
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.trimmed) << c.in;
  // Only ASCII letters change; the bytes of the Chinese character stay as they are.
  EXPECT_EQ(UpperCase("pdf中x"), "PDF中X");
}

TEST(Text, StringListKeepsLines) {
  TStringList list;
  list.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_THROW(list.Strings(4), EListError);
}

TEST(Parameters, AddFindAndIndex) {
  TParameters parameters;
  parameters.AddParameter()->Name = "@a";
  parameters.AddParameter()->Name = "@b";
  // Names match without regard to case, so @B finds the second parameter.
  EXPECT_EQ(parameters.ParamByName("@B"), parameters.Items(1));
  EXPECT_THROW(parameters.ParamByName("@c"), EDatabaseError);
  EXPECT_THROW(parameters.Items(2), EListError);
  EXPECT_THROW(parameters.Items(-1), EListError);
}

}  // namespace
