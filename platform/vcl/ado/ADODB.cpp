/*
 * Joins the dataset components to the native ado objects. A connection component holds one shared
 * ado::Connection and a list of its datasets, so closing or destroying it reaches them. Queries
 * and stored procedures first open that connection, then run their command and move the returned
 * rows into a new recordset. WriteRow sends an edited row back as an UPDATE built from the column
 * metadata, finding the row by its primary key or else by its old values.
 */
#include "ADODB.hpp"

#include <algorithm>

namespace vcl {

namespace {
const char kNoResultSet[] = "CommandText does not return a result set";
const char kMissingConnection[] = "Missing Connection or ConnectionString";
const char kNoBaseTable[] = "Insufficient base table information for updating or refreshing.";
const char kNoKey[] = "Insufficient key column information for updating or refreshing.";

// A column without a base name is refused even when the table names agree, two empty ones
// included.
bool FromTable(const ado::Column& column, const ado::Column& table) {
  return !column.baseColumn.empty() && column.baseTable == table.baseTable && column.baseSchema == table.baseSchema;
}

// The columns that find the row: the whole primary key when the rows hold it, else every
// column of the table whose value can be compared.
std::vector<int> CriteriaColumns(const std::vector<ado::Column>& columns, const std::vector<ado::Value>& row,
                                 const ado::Column& table, const std::vector<std::string>& key) {
  std::vector<int> criteria;
  // Follows the key's order and takes one result column per key part. Without the break, a column
  // selected twice would be counted twice and spoil the size comparison below.
  for (const auto& name : key) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (FromTable(columns[i], table) && SameText(columns[i].baseColumn, name)) {
        criteria.push_back(static_cast<int>(i));
        break;
      }
    }
  }
  // With key (A, B) and only A among the columns, the sizes are 1 and 2, so the partial key is
  // dropped for the wider comparison. The empty test stops a table without a key from passing as 0
  // == 0.
  if (!key.empty() && criteria.size() == key.size()) return criteria;
  criteria.clear();
  for (size_t i = 0; i < columns.size(); ++i) {
    bool binary = columns[i].kind == ado::ValueKind::Blob || row[i].kind == ado::ValueKind::Blob;
    if (FromTable(columns[i], table) && !binary) criteria.push_back(static_cast<int>(i));
  }
  return criteria;
}
}  // namespace

// The native connection exists from the start and SetConnectionObject refuses null, so the other
// methods use connection_ unchecked.
TADOConnection::TADOConnection(TComponent* owner)
    : TComponent(owner), connection_(std::make_shared<ado::Connection>()) {}

TADOConnection::~TADOConnection() {
  // Clears the pointer directly: SetConnection would call Detach and erase from the list being
  // walked. Without this, a dataset that outlives the connection would later detach from a
  // destroyed object.
  for (TCustomADODataSet* dataSet : dataSets_) dataSet->connection_ = nullptr;
}

std::string TADOConnection::ConnectionString() const { return connection_->ConnectionString(); }

void TADOConnection::SetConnectionString(const std::string& text) {
  // Changing the string of an open connection closes it first, as the component does.
  if (Connected()) Close();
  connection_->SetConnectionString(text);
}

bool TADOConnection::Connected() const { return connection_->IsOpen(); }

void TADOConnection::SetConnected(bool connected) {
  if (connected == Connected()) return;
  if (connected) {
    // Handed over before Open; the datasets pass a timeout of their own with each command.
    connection_->SetCommandTimeout(CommandTimeout);
    connection_->Open();
    return;
  }
  // Datasets close while their connection is still open, and they stay attached for the next
  // opening. Closing one must not change dataSets_ during this loop.
  for (TCustomADODataSet* dataSet : dataSets_) dataSet->Close();
  connection_->Close();
}

// Null is refused before any dataset is closed, so a failed call changes nothing. The previous
// connection is not closed here, only this component's share in it is given up.
void TADOConnection::SetConnectionObject(std::shared_ptr<ado::Connection> connection) {
  if (!connection) throw EADOError("Invalid connection object");
  for (TCustomADODataSet* dataSet : dataSets_) dataSet->Close();
  connection_ = std::move(connection);
}

// Does not look for duplicates; SetConnection returns early for an unchanged connection, which
// keeps one entry per dataset.
void TADOConnection::Attach(TCustomADODataSet* dataSet) { dataSets_.push_back(dataSet); }

void TADOConnection::Detach(TCustomADODataSet* dataSet) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

TCustomADODataSet::~TCustomADODataSet() {
  Close();
  if (connection_) connection_->Detach(this);
}

// The dataset closes under its old connection before moving. Null is allowed and leaves it
// unattached, after which OpenConnection throws.
void TCustomADODataSet::SetConnection(TADOConnection* connection) {
  if (connection == connection_) return;
  Close();
  if (connection_) connection_->Detach(this);
  connection_ = connection;
  if (connection_) connection_->Attach(this);
}

std::shared_ptr<ado::Recordset> TCustomADODataSet::Recordset() const { return SharedRecordset(); }

// A null or closed recordset just leaves the dataset closed.
void TCustomADODataSet::SetRecordset(std::shared_ptr<ado::Recordset> recordset) {
  Close();
  if (recordset && recordset->IsOpen()) UseRecordset(std::move(recordset));
}

ado::Connection& TCustomADODataSet::OpenConnection() {
  if (!connection_) throw EADOError(kMissingConnection);
  // Opening a dataset opens its connection, as the components do.
  connection_->Open();
  // The component keeps ownership, so the reference is for use within the current operation;
  // SetConnectionObject may replace the object behind it.
  return *connection_->ConnectionObject();
}

// Each change pairs a column index with its new value, and the list must not be empty because its
// first entry chooses the table. The current row must still hold the old values, since the where
// clause is built from them.
void TCustomADODataSet::WriteRow(const std::vector<std::pair<int, ado::Value>>& changes) {
  // A caller's recordset handed over without a connection has nowhere to be written.
  if (!connection_) throw EDatabaseError("Cannot modify a read-only dataset");
  ado::Connection& connection = OpenConnection();
  const ado::Recordset& rows = *Recordset();
  const auto& columns = rows.Rows().columns;
  const auto& row = rows.Rows().rows.at(rows.Position());
  const ado::Column& table = columns.at(changes.front().first);
  // One UPDATE reaches one table, so a change to a column of another table, or of none, throws
  // before anything is sent.
  for (const auto& change : changes) {
    const ado::Column& column = columns.at(change.first);
    if (column.baseTable.empty() || column.baseColumn.empty() || !FromTable(column, table))
      throw EADOError(kNoBaseTable);
  }
  auto key = connection.PrimaryKeyColumns(table.baseSchema, table.baseTable);
  std::vector<int> criteria = CriteriaColumns(columns, row, table, key);
  if (criteria.empty()) throw EADOError(kNoKey);

  std::string sql = "update ";
  if (!table.baseSchema.empty()) sql += connection.QuoteIdentifier(table.baseSchema) + ".";
  sql += connection.QuoteIdentifier(table.baseTable) + " set ";
  // Values are bound by position: new values first, then criteria. Changing Name to "B" where the
  // key Id is 7 gives "set Name = ? where Id = ?", apart from quoting, with the values "B", 7.
  std::vector<ado::Value> params;
  for (size_t i = 0; i < changes.size(); ++i) {
    sql += (i ? ", " : "") + connection.QuoteIdentifier(columns[changes[i].first].baseColumn) + " = ?";
    params.push_back(changes[i].second);
  }
  sql += " where ";
  for (size_t i = 0; i < criteria.size(); ++i) {
    int c = criteria[i];
    sql += (i ? " and " : "") + connection.QuoteIdentifier(columns[c].baseColumn);
    // In SQL a comparison "= NULL" is never true, so an old null needs "is null" and adds no value
    // to params.
    if (row[c].IsNull()) {
      sql += " is null";
    } else {
      sql += " = ?";
      params.push_back(row[c]);
    }
  }
  connection.ExecuteSingleRowChange(sql, params, CommandTimeout);
}

// Rows the statement may return are dropped; OpenCursor is the path that keeps them.
int TADOQuery::ExecSQL() {
  ado::Connection& connection = OpenConnection();
  long long changed = 0;
  connection.Execute(SQL.Text(), Params, CommandTimeout, &changed);
  return static_cast<int>(changed);
}

// Quoting is left to the connection, so asking for it opens the connection and throws if there is
// none.
std::string TADOQuery::QuoteIdentifier(const std::string& name) { return OpenConnection().QuoteIdentifier(name); }

std::shared_ptr<ado::Recordset> TADOQuery::OpenCursor() {
  ado::Connection& connection = OpenConnection();
  auto rows = connection.Execute(SQL.Text(), Params, CommandTimeout);
  // The command has already run at this point, so throwing does not undo its effects.
  if (!rows) throw ENoResultSet(kNoResultSet);
  auto recordset = std::make_shared<ado::Recordset>();
  recordset->Assign(std::move(*rows));
  return recordset;
}

TParameter* TParameters::AddParameter() {
  // Each parameter is allocated separately, so pointers handed out earlier stay valid when the
  // list grows.
  items_.push_back(std::make_unique<TParameter>());
  return items_.back().get();
}

TParameter* TParameters::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[index].get();
}

// Ignores case, and the first match wins among duplicate names. Returns null when nothing matches,
// where ParamByName throws.
TParameter* TParameters::FindParam(const std::string& name) const {
  for (const auto& item : items_) {
    if (SameText(item->Name, name)) return item.get();
  }
  return nullptr;
}

TParameter* TParameters::ParamByName(const std::string& name) const {
  TParameter* parameter = FindParam(name);
  if (!parameter) throw EDatabaseError("Parameter '" + name + "' not found");
  return parameter;
}

// Keeps list order and leaves out the other directions: input 5, an output, then input-output 7
// gives 5, 7. Names are not passed on, so parameters must be added in the procedure's order.
std::vector<ado::Value> TParameters::Values() const {
  std::vector<ado::Value> values;
  for (const auto& item : items_) {
    if (item->Direction == pdInput || item->Direction == pdInputOutput || item->Direction == pdUnknown)
      values.push_back(item->Value);
  }
  return values;
}

// A new name drops the parameters of the former procedure, so set the name before adding them. The
// comparison is exact, so a change of case alone also clears them.
void TADOStoredProc::SetProcedureName(const std::string& name) {
  if (name == procedureName_) return;
  Close();
  procedureName_ = name;
  Parameters.Clear();
}

void TADOStoredProc::ExecProc() {
  ado::Connection& connection = OpenConnection();
  connection.CallProcedure(procedureName_, Parameters.Values(), CommandTimeout);
}

std::shared_ptr<ado::Recordset> TADOStoredProc::OpenCursor() {
  ado::Connection& connection = OpenConnection();
  auto rows = connection.CallProcedure(procedureName_, Parameters.Values(), CommandTimeout);
  if (!rows) throw ENoResultSet(kNoResultSet);
  auto recordset = std::make_shared<ado::Recordset>();
  recordset->Assign(std::move(*rows));
  return recordset;
}

}  // namespace vcl
