// Dataset subset: an open cursor over rows with fields read by name or position.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.hpp"
#include "SysUtils.hpp"
#include "ado/Objects.h"

namespace vcl {

enum TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftBlob };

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

 private:
  const ado::Value& Current() const;
  TDataSet* dataSet_;
  int index_;
};

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner) : TComponent(owner) {}
  ~TDataSet() override;

  bool Active() const { return recordset_ != nullptr; }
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
  // Takes an open recordset as the dataset's rows (the hand-over of a caller's recordset).
  void UseRecordset(std::shared_ptr<ado::Recordset> recordset);
  std::shared_ptr<ado::Recordset> SharedRecordset() const { return recordset_; }
  void CheckActive() const;

 private:
  void BuildFields();

  std::shared_ptr<ado::Recordset> recordset_;
  std::vector<std::unique_ptr<TField>> fields_;
};

}  // namespace vcl
