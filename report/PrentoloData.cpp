// The members that connect the host form to a database and feed and clear its data sources.
// Each reports its outcome in Caption and returns S_OK; the shared state is held under the unit
// lock for the whole member.
#include "BstrText.h"
#include "PrentoloImpl.h"
#include "QvlProcedureUnit.h"
#include "ReportTexts.h"
#include "UnitMain.h"
#include "WinUser.h"
#include "ado/ComObjects.h"

namespace texts = report_texts;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Slots count from 1, so index 0 is refused like a negative one.
bool IsUsedSlot(int index) { return index >= 1 && index <= kLastUsedSlot; }

// The text Caption shows for a caught error. The components' errors are written for the host;
// anything else (the C++ library's "basic_string::_M_create", a failed allocation) would mean
// nothing to it.
std::string ErrorText(const std::exception& error) {
  // The cast goes through a pointer so that a foreign exception type gives null here instead of
  // throwing std::bad_cast.
  return dynamic_cast<const vcl::Exception*>(&error) ? error.what() : texts::kInternalError;
}

}  // namespace

void TPrentolo::SetCaption(const std::string& text) { PanelControl->Caption = text; }

void TPrentolo::SetErrorCaption(const std::exception& error, const std::string& connectionString) {
  std::string text = ErrorText(error);
  // The provider's messages are scrubbed already; this covers a text that came another way.
  if (!connectionString.empty()) text = ado::ScrubSecrets(text, ado::SecretsOf(connectionString));
  SetCaption(text);
}

// Blocks until the user closes the box. Callers run it after SafeCall has returned, when their
// guard is gone.
void TPrentolo::ShowNotConnectedBox() {
  MessageBoxA(vcl::Application()->Handle(), texts::kNotConnected, texts::kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Returns false both when nothing is ready, with Caption untouched, and when the query fails, with
// the error in Caption. No std::exception leaves it, so the caller has to look at the result.
bool TPrentolo::SetSql(vcl::TADOQuery* query, const std::string& text) {
  if (!Ready) return false;
  try {
    query->Close();
    // The host's SQL runs as the host wrote it: running it is what this member is for.
    query->SQL.SetText(text);
    query->Open();
    query->First();
    SetCaption(texts::kSuccess);
    return true;
  } catch (const std::exception& error) {
    SetErrorCaption(error);
    return false;
  }
}

// Catches its own errors, so one query that fails to close does not stop a loop over the others.
void TPrentolo::ClearQuery(vcl::TADOQuery* query) {
  try {
    if (!query) return;
    query->Close();
    query->SQL.Clear();
    SetCaption(texts::kSuccess);
  } catch (const std::exception& error) {
    SetErrorCaption(error);
  }
}

HRESULT TPrentolo::AddConnectionStr(BSTR ConnectionStr) {
  std::string connectionString = Narrow(ConnectionStr);
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    // Cleared before anything else: if a later step fails, no member gated by Ready runs on a
    // half-changed connection.
    Ready = 0;
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    try {
      // put_ConnectionObj replaced the form's connection object by the host's and kept the
      // previous one. It goes back first, so that the close and the new string below act on it and
      // not on the host's object.
      if (SavedConnectionObject) {
        FrmMain->Connection->SetConnectionObject(SavedConnectionObject);
        SavedConnectionObject.reset();
      }
      FrmMain->Connection->Close();
      FrmMain->Connection->SetConnectionString(connectionString);
      FrmMain->Connection->LoginPrompt = false;
      FrmMain->Connection->Open();
      Ready = 1;
      SetCaption(texts::kConnected);
    } catch (const std::exception& error) {
      Ready = 0;
      SetErrorCaption(error, connectionString);
    }
  });
}

// The VARIANT is initialised before the form is looked for, so without a form the caller gets
// VT_EMPTY and success. VariantInit does not free earlier contents, as usual for an output
// argument.
HRESULT TPrentolo::get_ConnectionObj(VARIANT* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    VariantInit(Value);
    if (!FrmMain) return;
    // The object answers its connection string without the password.
    Value->vt = VT_DISPATCH;
    Value->pdispVal = ado::CreateConnectionObject(FrmMain->Connection->ConnectionObject());
  });
}

HRESULT TPrentolo::put_ConnectionObj(VARIANT Value) {
  bool failed = false;
  HRESULT hr = vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    try {
      Ready = 0;
      FrmMain->Connection->Close();
      // Has to be read before SetConnectionObject below replaces it; AddConnectionStr later
      // restores this object.
      SavedConnectionObject = FrmMain->Connection->ConnectionObject();
      auto host = ado::ConnectionFromVariant(Value);
      // Thrown so that a VARIANT without an ADO connection ends like a failed Open: error in
      // Caption, Ready at 0 and the message box.
      if (!host) throw vcl::EADOError(texts::kNotAnAdoObject);
      FrmMain->Connection->SetConnectionObject(host);
      FrmMain->Connection->LoginPrompt = false;
      FrmMain->Connection->Open();
      Ready = 1;
      SetCaption(texts::kConnected);
    } catch (const std::exception& error) {
      SetErrorCaption(error);
      Ready = 0;
      failed = true;
    }
  });
  // Shown without the unit lock, so that a modal box does not hold up the other instances.
  if (failed) ShowNotConnectedBox();
  return hr;
}

// Closes the connection and deletes the form. On success Caption stays as it was, and errors are
// dropped, so the host sees S_OK in each case.
HRESULT TPrentolo::CloseADOConnect() {
  Guard hold(UnitLock());
  try {
    if (!FrmMain || !FrmMain->Connection) return S_OK;
    // Tested before any change, so a refused call leaves the flags, the connection and the form as
    // they were.
    if (ReportBusy) {
      SetCaption(texts::kReportBusy);
      return S_OK;
    }
    // Cleared before the steps that can throw; if closing fails, the form remains but the members
    // gated by Ready stay off.
    Ready = 0;
    // Nothing may reach the freed form through the no-connection flag either.
    NoConnectReady = 0;
    FrmMain->Connection->SetConnectionString("");
    FrmMain->Connection->Close();
    delete FrmMain;
    FrmMain = nullptr;
  } catch (...) {
  }
  return S_OK;
}

HRESULT TPrentolo::AddSqlCommand(BSTR CommandSQL) {
  std::string sql = Narrow(CommandSQL);
  bool failed = false;
  HRESULT hr = vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    if (!Ready) return;
    try {
      // Counts first, so with SqlCount at 0 the first command gets slot 1. A refused command also
      // counts, and later ones are refused too until ClearAllSqlCommand resets the number.
      ++SqlCount;
      if (!IsUsedSlot(SqlCount)) return SetCaption(texts::kNoSlotLeft);
      FrmMain->Report->DataSets.clear();
      // SetSql handles a failing query itself, so the data set is still attached and the slot
      // stays used. Only an error from the other steps reaches the catch below and leads to the
      // message box.
      bool ran = SetSql(FrmMain->SqlQuery[SqlCount], sql);
      FrmMain->Attach(FrmMain->SqlDataset[SqlCount], texts::kQueryDatasetPrefix, SqlCount);
      // A failed query leaves its error in Caption.
      if (ran) SetCaption(texts::kDatasetAdded);
    } catch (const std::exception& error) {
      SetErrorCaption(error);
      failed = true;
    }
  });
  if (failed) ShowNotConnectedBox();
  return hr;
}

HRESULT TPrentolo::ClearAllSqlCommand() {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    if (!Ready) return;
    // Goes over the whole array, not just the slots up to SqlCount, and skips entries that hold no
    // query.
    for (vcl::TADOQuery* query : FrmMain->SqlQuery) {
      if (query) ClearQuery(query);
    }
    SqlCount = 0;
    SetCaption(texts::kSuccess);
  });
}

// Takes a recordset the host has already opened. It does not ask for Ready on entry, because it
// can be the first source of data.
HRESULT TPrentolo::AddRecordset(VARIANT vRecordset) {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    try {
      // Recordsets have a counter of their own, so the first one is slot 1 even after several SQL
      // commands.
      ++RsCount;
      if (!IsUsedSlot(RsCount)) return SetCaption(texts::kNoSlotLeft);
      auto recordset = ado::RecordsetFromVariant(vRecordset);
      if (!recordset) throw vcl::EADOError(texts::kNotAnAdoObject);
      FrmMain->RsQuery[RsCount]->SetRecordset(recordset);
      FrmMain->RsDataset[RsCount]->DataSet = FrmMain->RsQuery[RsCount];
      FrmMain->Attach(FrmMain->RsDataset[RsCount], texts::kRecordsetDatasetPrefix, RsCount);
      SetCaption(texts::kDatasetAdded);
      // A recordset alone is enough to open the members gated by Ready, although no connection was
      // opened here.
      Ready = 1;
    } catch (const std::exception& error) {
      SetErrorCaption(error);
      Ready = 0;
    }
  });
}

// Works whatever Ready says, unlike ClearAllSqlCommand, and leaves that flag unchanged.
HRESULT TPrentolo::ClearAllRecordset() {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    for (vcl::TADOQuery* query : FrmMain->RsQuery) {
      if (query) ClearQuery(query);
    }
    RsCount = 0;
    SetCaption(texts::kSuccess);
  });
}

// Without a form the answer is an allocated empty string, not a null BSTR; the caller frees it
// either way.
HRESULT TPrentolo::get_RSCName(BSTR* Value) {
  if (!Value) return E_POINTER;
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    *Value = Wide(FrmMain ? FrmMain->PendingDatasetName : "");
  });
}

HRESULT TPrentolo::put_RSCName(BSTR Value) {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    // Without a form the name is dropped and the call still succeeds.
    if (FrmMain) FrmMain->PendingDatasetName = Narrow(Value);
  });
}

HRESULT TPrentolo::SetMainADOQ(LONG) { return S_OK; }

// The stored-procedure members leave Caption as it was on success. An error that reaches them
// goes to Caption only: the no-connection flag has nothing to do with procedures.
template <class Body>
static HRESULT ProcedureMember(TPrentolo* control, Body&& body, const std::function<void(const std::string&)>& caption) {
  // The body runs under the lock and after the test of FrmMain, so the members below can use the
  // form without testing it again.
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return caption(report_texts::kNoHostForm);
    try {
      body();
    } catch (const std::exception& error) {
      caption(ErrorText(error));
    }
  });
}

HRESULT TPrentolo::AddProcedureName(LONG ProcedureNameIndex, BSTR ProcedureName) {
  std::string name = Narrow(ProcedureName);
  return ProcedureMember(this, [&] { ProcSetName(ProcedureNameIndex, name); },
                         [this](const std::string& text) { SetCaption(text); });
}

HRESULT TPrentolo::AddParameterName(LONG ProcedureNameIndex, BSTR ParameterName) {
  std::string name = Narrow(ParameterName);
  return ProcedureMember(this, [&] { ProcAddParameterName(ProcedureNameIndex, name); },
                         [this](const std::string& text) { SetCaption(text); });
}

HRESULT TPrentolo::AddParameterValue(LONG ProcedureNameIndex, BSTR AddParameterValue, LONG AddParameterIndex) {
  std::string value = Narrow(AddParameterValue);
  // The captures by reference are sound because the body runs before ProcedureMember returns.
  return ProcedureMember(this, [&] { ProcAddParameterValue(ProcedureNameIndex, value, AddParameterIndex); },
                         [this](const std::string& text) { SetCaption(text); });
}

HRESULT TPrentolo::AddParameterNameValue(LONG ProcedureNameIndex, BSTR AddParameterName, BSTR AddParameterValue) {
  std::string name = Narrow(AddParameterName);
  std::string value = Narrow(AddParameterValue);
  return ProcedureMember(this, [&] { ProcAddParameterNameValue(ProcedureNameIndex, name, value); },
                         [this](const std::string& text) { SetCaption(text); });
}

HRESULT TPrentolo::ExecProc(LONG ProcedureNameIndex) {
  return ProcedureMember(
      this,
      [&] {
        // Checked before the index reaches the ProcDataset array. If ProcExecute throws, Attach is
        // skipped and the error goes to Caption.
        if (!IsUsedSlot(ProcedureNameIndex)) return;
        ProcExecute(ProcedureNameIndex);
        FrmMain->Attach(FrmMain->ProcDataset[ProcedureNameIndex], texts::kProcedureDatasetPrefix, ProcedureNameIndex);
      },
      [this](const std::string& text) { SetCaption(text); });
}

HRESULT TPrentolo::CloseProc() {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    if (!FrmMain) return SetCaption(texts::kNoHostForm);
    try {
      for (vcl::TADOStoredProc* proc : FrmMain->Proc) {
        // Entries without a procedure object are skipped. The try block encloses the whole loop,
        // so the first error leaves the later procedures as they were.
        if (!proc) continue;
        proc->Close();
        proc->SetProcedureName("");
      }
    } catch (const std::exception& error) {
      SetErrorCaption(error);
    }
  });
}

HRESULT TPrentolo::FreeReport() {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    try {
      if (!FrmMain) return;
      // The form has to outlive a running report, so the host is told to try again by the text in
      // Caption.
      if (ReportBusy) return SetCaption(texts::kReportBusy);
      delete FrmMain;
      FrmMain = nullptr;
      // Nothing gated by the flags may reach the freed form.
      Ready = 0;
      NoConnectReady = 0;
      SetCaption(texts::kSuccess);
    } catch (const std::exception& error) {
      SetErrorCaption(error);
    }
  });
}

HRESULT TPrentolo::InitialNoConnect() {
  return vcl::SafeCall([&] {
    Guard hold(UnitLock());
    // A form made by an earlier call is kept, with what has been attached to it, and Caption does
    // not change.
    if (NoConnectReady == 1) return;
    if (ReportBusy) return SetCaption(texts::kReportBusy);
    try {
      // The old form is freed only after the new one stands. If the constructor throws, FrmMain
      // still points to the old form.
      TFrmMain* replaced = FrmMain;
      FrmMain = new TFrmMain(vcl::Application());
      FrmMain->Show();
      FrmMain->SetHeight(0);
      FrmMain->SetWidth(0);
      FrmMain->Hide();
      if (replaced) {
        // The replaced form is freed, and with it the connection or recordsets Ready stood for.
        delete replaced;
        Ready = 0;
      }
      NoConnectReady = 1;
      SetCaption(texts::kSuccess);
    } catch (const std::exception& error) {
      NoConnectReady = 0;
      SetErrorCaption(error);
    }
  });
}
