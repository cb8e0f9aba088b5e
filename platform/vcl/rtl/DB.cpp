/*
 * Presents a recordset as a dataset with a current row, fields and a buffered edit. Fields hold no
 * data: they read the pending change for their column if there is one, otherwise the recordset's
 * current row. Edit opens the buffer, SetValue fills it, and Post passes it to WriteRow before
 * copying it into the recordset. Moving to another row posts first. Blob fields exchange whole
 * values with files, replacing the target by rename.
 */
#include "DB.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "PathMap.h"

namespace vcl {

namespace {
const char kDataSetClosed[] = "Cannot perform this operation on a closed dataset";
const char kNotEditing[] = "Dataset not in edit or insert mode";
const char kReadOnly[] = "Cannot modify a read-only dataset";
const char kNoRecord[] = "Cannot edit: the dataset has no current record";

// A column whose kind is Null has no known type and becomes ftUnknown.
TFieldType FieldTypeOf(ado::ValueKind kind) {
  switch (kind) {
    case ado::ValueKind::Integer:
      return ftInteger;
    case ado::ValueKind::Real:
      return ftFloat;
    case ado::ValueKind::Blob:
      return ftBlob;
    case ado::ValueKind::Text:
      return ftString;
    default:
      return ftUnknown;
  }
}
}  // namespace

const ado::Value& TField::Current() const {
  dataSet_->CheckActiveForField();
  // A pending null is still a pending value, so a cleared field reads as null before Post. The
  // returned reference points into the pending list or the row; do not keep it across SetValue,
  // Post or Close.
  if (const ado::Value* pending = dataSet_->PendingValue(index_)) return *pending;
  return dataSet_->CurrentRecordset()->FieldValue(index_);
}

void TField::SetValue(ado::Value value) {
  // Checked before the state so that a closed dataset reports being closed, not merely that it is
  // not in edit mode.
  dataSet_->CheckActive();
  if (dataSet_->State() != dsEdit) throw EDatabaseError(kNotEditing);
  dataSet_->SetPendingValue(index_, std::move(value));
}

void TField::SetAsString(const std::string& text) { SetValue(ado::Value::Text(text)); }

namespace {

std::string ReadWholeFile(const std::string& fileName) {
  std::ifstream in(winlayer::MapPath(fileName), std::ios::binary);
  if (!in) throw EDatabaseError("Cannot open file " + fileName);
  std::ostringstream bytes;
  // An empty file makes this insertion set the fail bit of the string stream, not of the input, so
  // the result is an empty string and no error.
  bytes << in.rdbuf();
  if (in.bad()) throw EDatabaseError("Cannot read file " + fileName);
  return bytes.str();
}

// Relies on the round trip changing invalid input: a lone byte FF becomes U+FFFD, which comes back
// as EF BF BD and no longer matches.
bool IsUtf8Text(const std::string& bytes) {
  std::u16string wide = Utf8ToUtf16(bytes);
  return Utf16ToUtf8(wide.data(), wide.size()) == bytes;
}

// Takes the error code as an argument because the close and unlink calls made during cleanup can
// overwrite errno.
[[noreturn]] void FailWrite(const std::string& fileName, int error) {
  throw EDatabaseError("Cannot write file " + fileName + ": " + std::strerror(error));
}

// Writes into a new file beside the target and renames it over the target once it is complete
// and on disk, so that a reader sees either the old file or the whole new one.
void ReplaceFile(const std::string& fileName, const std::string& bytes) {
  std::string target = winlayer::MapPath(fileName);
  struct stat existing {};
  bool hadFile = stat(target.c_str(), &existing) == 0;
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    // The temporary name extends the target's own path, which keeps both in one directory; rename
    // cannot replace a file across file systems.
    temp = target + ".tmp" + std::to_string(random() % 1000000000u);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes open fail with EEXIST when the name is taken; only that case is worth another
    // random name, up to 16 times.
    if (fd < 0 && errno != EEXIST) FailWrite(fileName, errno);
  }
  if (fd < 0) FailWrite(fileName, EEXIST);
  size_t done = 0;
  while (done < bytes.size()) {
    // One write may take only part of the data: of 10 bytes the first call may store 4, and the
    // next starts at offset 4 with 6 left. Empty content skips the loop and yields an empty file.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so EIO stands in for it.
      int error = n < 0 ? errno : EIO;
      close(fd);
      unlink(temp.c_str());
      FailWrite(fileName, error);
    }
    done += static_cast<size_t>(n);
  }
  // The new file was created with default permissions; this carries over the mode bits of the file
  // it replaces.
  if (hadFile) fchmod(fd, existing.st_mode & 07777);
  if (fsync(fd) != 0 || close(fd) != 0) {
    int error = errno;
    unlink(temp.c_str());
    FailWrite(fileName, error);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int error = errno;
    unlink(temp.c_str());
    FailWrite(fileName, error);
  }
}

}  // namespace

void TBlobField::LoadFromFile(const std::string& fileName) {
  // The file is read before SetValue checks the edit state, so an unreadable file is reported
  // first even when the dataset is not being edited.
  std::string bytes = ReadWholeFile(fileName);
  bool asText = DataType != ftBlob && IsUtf8Text(bytes);
  SetValue(asText ? ado::Value::Text(std::move(bytes)) : ado::Value::Blob(std::move(bytes)));
}

void TBlobField::SaveToFile(const std::string& fileName) const {
  const ado::Value& value = Value();
  // Text and blobs are written byte for byte; numbers are written in their text form.
  ReplaceFile(fileName, value.kind == ado::ValueKind::Text || value.kind == ado::ValueKind::Blob ? value.bytes
                                                                                                  : value.AsText());
}

bool TField::IsNull() const { return Current().IsNull(); }
std::string TField::AsString() const { return Current().AsText(); }

long long TField::AsInteger() const {
  const ado::Value& v = Current();
  if (v.kind == ado::ValueKind::Integer) return v.integer;
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (v.kind == ado::ValueKind::Real) return static_cast<long long>(v.real);
  // Text is read up to the first character that does not fit: "12abc" gives 12 and "abc" gives 0.
  // A default null has empty bytes and also gives 0.
  return std::strtoll(v.bytes.c_str(), nullptr, 10);
}

double TField::AsFloat() const {
  const ado::Value& v = Current();
  if (v.kind == ado::ValueKind::Integer) return static_cast<double>(v.integer);
  if (v.kind == ado::ValueKind::Real) return v.real;
  return std::strtod(v.bytes.c_str(), nullptr);
}

TDataSet::~TDataSet() = default;

void TDataSet::CheckActive() const {
  // The component's name, when set, goes in front of the message to show which dataset failed.
  if (!recordset_) throw EDatabaseError(Name.empty() ? kDataSetClosed : Name + ": " + kDataSetClosed);
}

void TDataSet::CheckActiveForField() const { CheckActive(); }

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    // Closing drops an edit that was not posted, as the component does.
    editing_ = false;
    pending_.clear();
    recordset_.reset();
    // Destroys the field objects, so pointers obtained from Fields or FieldByName are invalid
    // after closing.
    fields_.clear();
    return;
  }
  // If OpenCursor raises, recordset_ has not been set and the dataset stays closed.
  UseRecordset(OpenCursor());
}

void TDataSet::UseRecordset(std::shared_ptr<ado::Recordset> recordset) {
  recordset_ = std::move(recordset);
  // The recordset is shared, not copied, so this also moves the position seen by whoever else
  // holds it.
  if (recordset_ && recordset_->RecordCount() > 0) recordset_->MoveFirst();
  BuildFields();
}

void TDataSet::BuildFields() {
  fields_.clear();
  if (!recordset_) return;
  const auto& columns = recordset_->Rows().columns;
  for (size_t i = 0; i < columns.size(); ++i) {
    TFieldType type = FieldTypeOf(columns[i].kind);
    int index = static_cast<int>(i);
    // Text columns get a TBlobField as well, which gives them LoadFromFile and SaveToFile;
    // DataType still tells the two apart.
    if (type == ftBlob || type == ftString) {
      fields_.push_back(std::make_unique<TBlobField>(this, index, columns[i].name, type));
    } else {
      fields_.push_back(std::make_unique<TField>(this, index, columns[i].name, type));
    }
  }
}

void TDataSet::Edit() {
  CheckActive();
  // A second Edit on the same row returns here and keeps the changes made so far.
  if (editing_) return;
  if (recordset_->Eof()) throw EDatabaseError(kNoRecord);
  editing_ = true;
  pending_.clear();
}

void TDataSet::Post() {
  CheckActive();
  if (!editing_) throw EDatabaseError(kNotEditing);
  // Comes before any state is touched: if WriteRow raises, the pending values and the edit state
  // survive, and the caller can correct and post again or call Cancel. An edit without changes
  // writes nothing.
  if (!pending_.empty()) WriteRow(pending_);
  for (auto& change : pending_) recordset_->SetFieldValue(change.first, std::move(change.second));
  pending_.clear();
  editing_ = false;
}

void TDataSet::Cancel() {
  editing_ = false;
  pending_.clear();
}

// A dataset that does not override this can enter edit state, but posting a change raises. As
// navigation posts first, it raises too until Cancel is called.
void TDataSet::WriteRow(const std::vector<std::pair<int, ado::Value>>&) { throw EDatabaseError(kReadOnly); }

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (editing_) Post();
}

const ado::Value* TDataSet::PendingValue(int index) const {
  if (!editing_) return nullptr;
  for (const auto& change : pending_) {
    if (change.first == index) return &change.second;
  }
  return nullptr;
}

// Keeps at most one entry per column: setting column 2 to "a" and then "b" leaves the single pair
// (2, "b"), which is what WriteRow receives.
void TDataSet::SetPendingValue(int index, ado::Value value) {
  for (auto& change : pending_) {
    if (change.first == index) {
      change.second = std::move(value);
      return;
    }
  }
  pending_.emplace_back(index, std::move(value));
}

void TDataSet::First() {
  CheckBrowseMode();
  recordset_->MoveFirst();
}

void TDataSet::Next() {
  CheckBrowseMode();
  if (!recordset_->Eof()) recordset_->MoveNext();
}

void TDataSet::Prior() {
  CheckBrowseMode();
  // Bof is already true on the first row, so Prior does nothing there, apart from posting a
  // pending edit.
  if (!recordset_->Bof()) recordset_->MovePrevious();
}

void TDataSet::Last() {
  CheckBrowseMode();
  recordset_->MoveLast();
}

bool TDataSet::Eof() const { return !recordset_ || recordset_->Eof(); }
bool TDataSet::Bof() const { return !recordset_ || recordset_->Bof(); }
int TDataSet::RecordCount() const { return recordset_ ? recordset_->RecordCount() : 0; }

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return fields_[index].get();
}

TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& field : fields_) {
    // The first match wins; a later column with the same name can be reached only by position
    // through Fields.
    if (SameText(field->FieldName, name)) return field.get();
  }
  return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const {
  TField* field = FindField(name);
  if (!field) throw EDatabaseError((Name.empty() ? "" : Name + ": ") + "Field '" + name + "' not found");
  return field;
}

}  // namespace vcl
