// Dataset subset: an open cursor over rows with fields read by name or position, and the edit of
// the current row (Edit, field values, Post) written back to where the rows came from.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes.hpp"
#include "SysUtils.hpp"
#include "ado/Objects.h"

namespace vcl {

enum TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftBlob };
enum TDataSetState { dsInactive, dsBrowse, dsEdit };

class TDataSet;

class TField : public TObject {
 public:
  TField(TDataSet* dataSet, int index, std::string name, TFieldType type)
      : FieldName(std::move(name)), DataType(type), dataSet_(dataSet), index_(index) {}
  const std::string FieldName;
  const TFieldType DataType;
  int Index() const { return index_; }
  bool IsNull() const;
  std::string AsString() const;
  long long AsInteger() const;
  double AsFloat() const;
  // The value as the row holds it (while editing: as it will be posted).
  const ado::Value& Value() const { return Current(); }
  // Changes the current row; the dataset must be in edit state. Raises otherwise.
  void SetValue(ado::Value value);
  void SetAsString(const std::string& text);
  void Clear() { SetValue(ado::Value()); }

 protected:
  TDataSet* DataSet() const { return dataSet_; }

 private:
  const ado::Value& Current() const;
  TDataSet* dataSet_;
  int index_;
};

// Fields of unbounded content: binary columns and text columns (whose length no provider here
// bounds). Their content moves to and from files whole.
class TBlobField : public TField {
 public:
  using TField::TField;
  // Reads the file (a Windows path) into the field of the row being edited. Binary content
  // goes into a text column unchanged only where the bytes are text.
  void LoadFromFile(const std::string& fileName);
  // Writes the field's bytes (nothing for a null) to the file, which is replaced whole: a failed
  // write leaves the file that was there before.
  void SaveToFile(const std::string& fileName) const;
};

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner) : TComponent(owner) {}
  ~TDataSet() override;

  bool Active() const { return recordset_ != nullptr; }
  TDataSetState State() const { return !recordset_ ? dsInactive : editing_ ? dsEdit : dsBrowse; }
  // Starts changing the current row. Raises when the dataset is closed or has no current row.
  void Edit();
  // Writes the changed fields back (WriteRow), then keeps them in the row; in edit state
  // still when writing failed.
  void Post();
  // Drops the changes of the row being edited.
  void Cancel();
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;
  bool Bof() const;
  int RecordCount() const;
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int index) const;
  TField* FindField(const std::string& name) const;
  // Raises "Field 'name' not found" when there is none.
  TField* FieldByName(const std::string& name) const;
  const ado::Recordset* CurrentRecordset() const { return recordset_.get(); }
  void CheckActiveForField() const;

 protected:
  // Makes the rows of the dataset; called by Open.
  virtual std::shared_ptr<ado::Recordset> OpenCursor() = 0;
  // Writes changed columns of the current row to the rows' source; raises when it cannot.
  // The dataset itself has no source to write to.
  virtual void WriteRow(const std::vector<std::pair<int, ado::Value>>& changes);
  // Takes an open recordset as the dataset's rows (the hand-over of a caller's recordset).
  void UseRecordset(std::shared_ptr<ado::Recordset> recordset);
  std::shared_ptr<ado::Recordset> SharedRecordset() const { return recordset_; }
  void CheckActive() const;

 private:
  friend class TField;
  void BuildFields();
  // Navigation posts a pending edit first, as the component does.
  void CheckBrowseMode();
  const ado::Value* PendingValue(int index) const;
  void SetPendingValue(int index, ado::Value value);

  std::shared_ptr<ado::Recordset> recordset_;
  std::vector<std::unique_ptr<TField>> fields_;
  bool editing_ = false;
  std::vector<std::pair<int, ado::Value>> pending_;
};

}  // namespace vcl
