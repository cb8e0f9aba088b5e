#include "DB.hpp"

#include <cstdlib>

namespace vcl {

namespace {
const char kDataSetClosed[] = "Cannot perform this operation on a closed dataset";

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
  return dataSet_->CurrentRecordset()->FieldValue(index_);
}

bool TField::IsNull() const { return Current().IsNull(); }
std::string TField::AsString() const { return Current().AsText(); }

long long TField::AsInteger() const {
  const ado::Value& v = Current();
  if (v.kind == ado::ValueKind::Integer) return v.integer;
  if (v.kind == ado::ValueKind::Real) return static_cast<long long>(v.real);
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
  if (!recordset_) throw EDatabaseError(Name.empty() ? kDataSetClosed : Name + ": " + kDataSetClosed);
}

void TDataSet::CheckActiveForField() const { CheckActive(); }

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    recordset_.reset();
    fields_.clear();
    return;
  }
  UseRecordset(OpenCursor());
}

void TDataSet::UseRecordset(std::shared_ptr<ado::Recordset> recordset) {
  recordset_ = std::move(recordset);
  if (recordset_ && recordset_->RecordCount() > 0) recordset_->MoveFirst();
  BuildFields();
}

void TDataSet::BuildFields() {
  fields_.clear();
  if (!recordset_) return;
  const auto& columns = recordset_->Rows().columns;
  for (size_t i = 0; i < columns.size(); ++i) {
    fields_.push_back(std::make_unique<TField>(this, static_cast<int>(i), columns[i].name, FieldTypeOf(columns[i].kind)));
  }
}

void TDataSet::First() {
  CheckActive();
  recordset_->MoveFirst();
}

void TDataSet::Next() {
  CheckActive();
  if (!recordset_->Eof()) recordset_->MoveNext();
}

void TDataSet::Prior() {
  CheckActive();
  if (!recordset_->Bof()) recordset_->MovePrevious();
}

void TDataSet::Last() {
  CheckActive();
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
