// ADO components: a connection, a query, a stored procedure and the parameters of commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.hpp"
#include "DB.hpp"
#include "ado/Objects.h"

namespace vcl {

class TCustomADODataSet;

class TADOConnection : public TComponent {
 public:
  explicit TADOConnection(TComponent* owner);
  ~TADOConnection() override;

  // Read back without the password.
  std::string ConnectionString() const;
  void SetConnectionString(const std::string& text);
  bool LoginPrompt = true;
  int CommandTimeout = 30;
  bool Connected() const;
  void SetConnected(bool connected);
  void Open() { SetConnected(true); }
  // Closes the datasets that use the connection too.
  void Close() { SetConnected(false); }
  std::shared_ptr<ado::Connection> ConnectionObject() const { return connection_; }
  // Uses another (the host's) ADO connection object; the connection closes first.
  void SetConnectionObject(std::shared_ptr<ado::Connection> connection);

 private:
  friend class TCustomADODataSet;
  void Attach(TCustomADODataSet* dataSet);
  void Detach(TCustomADODataSet* dataSet);

  std::shared_ptr<ado::Connection> connection_;
  std::vector<TCustomADODataSet*> dataSets_;
};

class TCustomADODataSet : public TDataSet {
 public:
  explicit TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* connection);
  int CommandTimeout = 30;
  // The recordset behind the open dataset, or null.
  std::shared_ptr<ado::Recordset> Recordset() const;
  // Hand-over: the dataset closes and then shows the caller's recordset when it is open.
  void SetRecordset(std::shared_ptr<ado::Recordset> recordset);

 protected:
  ado::Connection& OpenConnection();
  // An UPDATE of the base table of the changed columns, finding the row by the table's
  // primary key when the rows hold all of it, else by every value of the row read from that
  // table (binary ones aside). Only names the provider reported are placed into it, quoted;
  // every value is bound. It is undone unless exactly one row changed.
  void WriteRow(const std::vector<std::pair<int, ado::Value>>& changes) override;

 private:
  friend class TADOConnection;
  TADOConnection* connection_ = nullptr;
};

class TADOQuery : public TCustomADODataSet {
 public:
  explicit TADOQuery(TComponent* owner) : TCustomADODataSet(owner) {}
  TStringList SQL;
  // Values for the statement's ? markers, bound in order.
  std::vector<ado::Value> Params;
  // Runs a statement that returns no rows; returns the number of rows it changed.
  int ExecSQL();
  // A name quoted as an identifier the way the connected database writes one.
  std::string QuoteIdentifier(const std::string& name);

 protected:
  std::shared_ptr<ado::Recordset> OpenCursor() override;
};

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };

class TParameter : public TObject {
 public:
  std::string Name;
  TParameterDirection Direction = pdInput;
  ado::Value Value;
};

class TParameters : public TObject {
 public:
  TParameter* AddParameter();
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises "List index out of bounds (n)".
  TParameter* Items(int index) const;
  TParameter* FindParam(const std::string& name) const;
  // Raises "Parameter 'name' not found".
  TParameter* ParamByName(const std::string& name) const;
  void Clear() { items_.clear(); }
  std::vector<ado::Value> Values() const;

 private:
  std::vector<std::unique_ptr<TParameter>> items_;
};

class TADOStoredProc : public TCustomADODataSet {
 public:
  explicit TADOStoredProc(TComponent* owner) : TCustomADODataSet(owner) {}
  const std::string& ProcedureName() const { return procedureName_; }
  // A different procedure starts with no parameters; the same name keeps them.
  void SetProcedureName(const std::string& name);
  TParameters Parameters;
  // Runs the procedure without keeping rows.
  void ExecProc();

 protected:
  std::shared_ptr<ado::Recordset> OpenCursor() override;

 private:
  std::string procedureName_;
};

}  // namespace vcl
