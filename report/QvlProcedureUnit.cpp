#include "QvlProcedureUnit.h"

#include "UnitMain.h"

namespace {

vcl::TADOStoredProc* Slot(int index) {
  if (index < 1 || index > kLastUsedSlot || !FrmMain) return nullptr;
  return FrmMain->Proc[index];
}

template <class Body>
void IgnoringErrors(Body&& body) {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace

void ProcSetName(int index, const std::string& name) {
  vcl::TADOStoredProc* proc = Slot(index);
  if (!proc) return;
  IgnoringErrors([&] {
    proc->Close();
    proc->SetProcedureName(name);
  });
}

void ProcAddParameterName(int index, const std::string& name) {
  vcl::TADOStoredProc* proc = Slot(index);
  if (!proc) return;
  IgnoringErrors([&] { proc->Parameters.AddParameter()->Name = name; });
}

void ProcAddParameterValue(int index, const std::string& value, int parameterIndex) {
  vcl::TADOStoredProc* proc = Slot(index);
  if (!proc) return;
  IgnoringErrors([&] { proc->Parameters.Items(parameterIndex)->Value = ado::Value::Text(vcl::Trim(value)); });
}

void ProcAddParameterNameValue(int index, const std::string& name, const std::string& value) {
  vcl::TADOStoredProc* proc = Slot(index);
  if (!proc) return;
  // The value goes to the parameter just added: looking it up again by the untrimmed name
  // would miss it whenever the name came with blanks, and the value would be lost.
  IgnoringErrors([&] {
    vcl::TParameter* parameter = proc->Parameters.AddParameter();
    parameter->Name = vcl::Trim(name);
    parameter->Value = ado::Value::Text(vcl::Trim(value));
  });
}

void ProcExecute(int index) {
  vcl::TADOStoredProc* proc = Slot(index);
  if (!proc) return;
  // Closed first, so that every call runs the procedure with its present parameters.
  proc->Close();
  try {
    proc->Open();
  } catch (const vcl::ENoResultSet&) {
  }
}
