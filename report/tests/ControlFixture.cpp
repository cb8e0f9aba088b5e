/*
 * Gives a control test a fresh start and small helpers for calls that take or return BSTRs. SetUp
 * clears the form and counters that controls share, then makes control_ through the class factory;
 * TearDown undoes both. The helpers free their texts after the call, so tests can work with
 * std::string.
 */
#include "ControlFixture.h"

namespace report_test {

void ControlWorld::ResetSharedState() {
  std::lock_guard<std::recursive_mutex> hold(UnitLock());
  delete FrmMain;
  FrmMain = nullptr;
  Ready = 0;
  NoConnectReady = 0;
  SqlCount = 0;
  RsCount = 0;
}

void ControlWorld::SetUp() {
  TempWorld::SetUp();
  ResetSharedState();
  control_ = NewControl();
  ASSERT_NE(control_, nullptr);
}

void ControlWorld::TearDown() {
  // The control goes before the shared form is deleted, so its release still finds the form in
  // place.
  if (control_) control_->Release();
  ResetSharedState();
  TempWorld::TearDown();
}

IPrentolo* ControlWorld::NewControl() {
  IClassFactory* factory = nullptr;
  if (vcl::ComServer().GetClassObject(CLSID_Prentolo, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
    return nullptr;
  IPrentolo* control = nullptr;
  factory->CreateInstance(nullptr, IID_IPrentolo, reinterpret_cast<void**>(&control));
  factory->Release();
  return control;
}

std::string ControlWorld::CaptionOf(IPrentolo* control) {
  BSTR caption = nullptr;
  control->get_Caption(&caption);
  std::string text = Narrow(caption);
  SysFreeString(caption);
  return text;
}

void ControlWorld::Connect(IPrentolo* control, const std::string& connectionString) {
  BSTR text = Text(connectionString);
  control->AddConnectionStr(text);
  SysFreeString(text);
}

void ControlWorld::AddSql(IPrentolo* control, const std::string& sql) {
  BSTR text = Text(sql);
  control->AddSqlCommand(text);
  SysFreeString(text);
}

void ControlWorld::SetCaption(IPrentolo* control, const std::string& text) {
  BSTR value = Text(text);
  control->put_Caption(value);
  SysFreeString(value);
}

}  // namespace report_test
