// Report templates kept in a table of an SQLite file: uploaded from files and downloaded to
// files through the control's connection, with every outcome said in Caption.
#include <gtest/gtest.h>

#include <filesystem>

#include "ControlFixture.h"
#include "ReportTexts.h"
#include "ado/Engine.h"

namespace {

using report_test::ReadFile;
using report_test::Text;
using report_test::WriteFile;
namespace texts = report_texts;

class Arg {
 public:
  explicit Arg(const std::string& text) : value_(Text(text)) {}
  ~Arg() { SysFreeString(value_); }
  operator BSTR() const { return value_; }

 private:
  BSTR value_;
};

class TemplateTable : public report_test::ControlWorld {
 protected:
  void SetUp() override {
    ControlWorld::SetUp();
    Run("create table \"报表 模板\"(name text, kind text, \"模板 内容\" blob);"
        "insert into \"报表 模板\" values('售票', 'a', x'00'), ('重复', 'a', null), ('重复', 'b', null);"
        "create table plain(id integer primary key, name text, body blob)");
    // A template is bytes to the table: the repository's own, and one with every byte value.
    template_ = folder_ + "/ShowSales.xml";
    std::filesystem::copy_file(PRENTOLO_TEMPLATES "/ShowSales.xml", template_);
    binary_ = folder_ + "/binary.bin";
    std::string bytes;
    for (int i = 0; i < 1024; ++i) bytes.push_back(static_cast<char>(i % 256));
    WriteFile(binary_, bytes);
    Connect(control_, SqliteConnectionString());
  }

  void Run(const std::string& sql) { ado::OpenSession(SqliteConnectionString())->Execute(sql, {}, 30); }
  std::string Scalar(const std::string& sql) {
    auto rows = ado::OpenSession(SqliteConnectionString())->Execute(sql, {}, 30);
    return rows && !rows->rows.empty() ? rows->rows[0][0].AsText() : "<no row>";
  }
  std::string Upload(const std::string& table, const std::string& where, const std::string& file,
                     const std::string& field, const std::string& fields = "", const std::string& values = "") {
    SetCaption(control_, "before");
    EXPECT_EQ(control_->UpLoadReportFile(Arg(table), Arg(where), Arg(file), Arg(field), Arg(fields), Arg(values)), S_OK);
    return CaptionOf(control_);
  }
  std::string Download(const std::string& sql, const std::string& field, const std::string& file) {
    SetCaption(control_, "before");
    EXPECT_EQ(control_->DownLoadReportFile(Arg(sql), Arg(field), Arg(file)), S_OK);
    return CaptionOf(control_);
  }

  std::string template_;
  std::string binary_;
};

TEST_F(TemplateTable, UploadedTemplatesComeBackByteForByte) {
  const struct {
    const char* table;
    const char* where;
    std::string* file;
    const char* fields;
    const char* values;
    const char* caption;
    const char* select;
  } cases[] = {
      // A new row made from the lists, then the file loaded into it.
      {"plain", "name = '新模板'", &template_, "name", "'新模板'", "完毕！", "select body from plain where name = '新模板'"},
      // The one row the condition finds gets the file in place of what it held.
      {"\"报表 模板\"", "name = '售票'", &binary_, "", "", "选择", "select \"模板 内容\" from \"报表 模板\" where name = '售票'"},
      {"\"报表 模板\"", "name = '售票'", &template_, "", "", "选择",
       "select \"模板 内容\" from \"报表 模板\" where name = '售票'"},
  };
  const char* fieldOf[] = {"body", "模板 内容", "模板 内容"};
  int i = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Upload(c.table, c.where, *c.file, fieldOf[i], c.fields, c.values), c.caption) << c.where;
    std::string out = folder_ + "/down" + std::to_string(i++) + ".bin";
    EXPECT_EQ(Download(c.select, fieldOf[i - 1], out), "before") << "a download says nothing when it worked";
    EXPECT_EQ(ReadFile(out), ReadFile(*c.file)) << c.select;
  }
  EXPECT_EQ(Scalar("select count(*) from plain"), "1");
  EXPECT_EQ(Scalar("select count(*) from \"报表 模板\" where \"模板 内容\" is null"), "2") << "other rows untouched";

  // The downloaded template is one the control can use.
  BSTR path = Text(folder_ + "/down0.bin");
  control_->put_ReportName(path);
  SysFreeString(path);
  EXPECT_EQ(CaptionOf(control_), "T");
}

TEST_F(TemplateTable, EveryOutcomeOfAnUploadHasItsOwnText) {
  const struct {
    const char* what;
    const char* where;
    const char* field;
    const char* fields;
    const char* values;
    std::string caption;
    const char* rows;  // rows of plain afterwards
  } cases[] = {
      {"several rows", "name = 'a'", "body", "name", "'x'", "多与一条记录", "2"},
      {"no lists", "name = 'none'", "body", "name", "", "字段列表或值列表没有初始化", "2"},
      {"no field list", "name = 'none'", "body", "", "'none'", "字段列表或值列表没有初始化", "2"},
      // The new row does not meet the condition: no row to load into, and that is said.
      {"new row not found", "name = 'elsewhere'", "body", "name", "'other'", texts::kRowNotFound, "3"},
      // A column the table lacks, wherever it is named, is said before anything is written: no
      // stray row from a condition that can match nothing.
      {"no such file field", "name = 'bad field'", "nosuch", "name", "'bad field'", texts::kNoSuchColumn + std::string("nosuch"), "3"},
      {"misspelt condition", "nmae = 'x'", "body", "name", "'x'", texts::kNoSuchColumn + std::string("nmae"), "3"},
      {"condition of no column", "1=1", "body", "name", "'x'", texts::kNoSuchColumn + std::string("1"), "3"},
      {"misspelt list column", "name = 'y'", "body", "nmae", "'y'", texts::kNoSuchColumn + std::string("nmae"), "3"},
      // The field name is looked up, never placed into a statement.
      {"field as SQL", "name = 'bad field'", "body = null --", "", "", texts::kNoSuchColumn, "3"},
      // The condition and the lists are taken apart into names and values, never pasted into SQL.
      {"condition as SQL", "name = 'x' or 1 = 1", "body", "", "", "上传参数格式不支持：name = 'x' or 1 = 1", "3"},
      {"list as SQL", "name = 'new'", "body", "name", "'new'); drop table plain; --", "上传参数格式不支持：", "3"},
      {"quote inside a value", "name = 'it''s'", "body", "name", "'it''s'", "完毕！", "4"},
      // A column named in another case is the same column.
      {"case of a name", "NAME = 'it''s'", "BODY", "", "", "选择", "4"},
  };
  Run("insert into plain(name) values('a'), ('a')");
  for (const auto& c : cases) {
    EXPECT_EQ(Upload("plain", c.where, template_, c.field, c.fields, c.values).substr(0, c.caption.size()), c.caption)
        << c.what;
    EXPECT_EQ(Scalar("select count(*) from plain"), c.rows) << c.what;
  }
  EXPECT_EQ(Scalar("select count(*) from plain where body is not null"), "1") << "only the good uploads wrote";
  EXPECT_EQ(Scalar("select name from plain where body is not null"), "it's");
  // A table name is quoted as one identifier: no second statement runs.
  std::string caption = Upload("plain where 1 = 1; drop table plain; --", "name = 'a'", template_, "body");
  EXPECT_NE(caption, "选择");
  EXPECT_EQ(Scalar("select count(*) from plain"), "4") << "the table is still there";

  // Two rows that only the blob could tell apart cannot be written one at a time.
  EXPECT_EQ(Upload("\"报表 模板\"", "name = '重复' and kind = 'a'", template_, "模板 内容"), "选择");
  Run("update \"报表 模板\" set kind = 'a' where name = '重复'");
  EXPECT_EQ(Upload("\"报表 模板\"", "name = '重复' and \"模板 内容\" = NULL", template_, "模板 内容"), "出错!");
  EXPECT_EQ(Scalar("select count(*) from \"报表 模板\" where name = '重复' and \"模板 内容\" is null"), "1");
}

TEST_F(TemplateTable, UploadNeedsAConnectionAndAFile) {
  EXPECT_EQ(Upload("plain", "1 = 1", folder_ + "/none.xml", "body", "name", "'x'"), "没连接");
  control_->CloseADOConnect();
  IPrentolo* fresh = NewControl();
  std::swap(fresh, control_);
  fresh->Release();
  EXPECT_EQ(Upload("plain", "1 = 1", template_, "body", "name", "'x'"), "没连接");
  EXPECT_EQ(Download("select body from plain", "body", folder_ + "/x"), "before") << "a download waits for a source";
  EXPECT_EQ(Scalar("select count(*) from plain"), "0");
}

TEST_F(TemplateTable, DownloadWritesOnlyFromOneRowAndNeverHalfAFile) {
  Run("insert into plain(name, body) values('一', x'0102'), ('二', x'03'), ('二', x'04')");
  const std::string target = folder_ + "/kept.xml";
  WriteFile(target, "the good template");
  std::filesystem::create_directory(folder_ + "/a folder");
  const struct {
    const char* what;
    const char* sql;
    const char* field;
    std::string file;
    std::string caption;  // its start
  } cases[] = {
      {"no row", "select body from plain where name = '三'", "body", target, texts::kRowNotFound},
      {"several rows", "select body from plain where name = '二'", "body", target, "多与一条记录"},
      {"no such field", "select body from plain where name = '一'", "nosuch", target, "Field 'nosuch' not found"},
      {"number field", "select id from plain where name = '一'", "id", target, texts::kNotAFileField},
      {"folder in the way", "select body from plain where name = '一'", "body", folder_ + "/a folder",
       "Cannot write file"},
      {"missing folder", "select body from plain where name = '一'", "body", folder_ + "/none/x.xml",
       "Cannot write file"},
  };
  for (const auto& c : cases) {
    std::string caption = Download(c.sql, c.field, c.file);
    EXPECT_EQ(caption.substr(0, c.caption.size()), c.caption) << c.what << ": " << caption;
    EXPECT_EQ(ReadFile(target), "the good template") << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/a folder"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none"));
  EXPECT_EQ(Download("select body from plain where name = '一'", "BODY", target), "before");
  EXPECT_EQ(ReadFile(target), "\x01\x02") << "replaced whole by the one row's field";
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
