// The control's own code in the test program: controls made by its class factory, with the
// shared host form and flags reset around each test.
#pragma once

#include <string>

#include "PrentoloImpl.h"
#include "ReportTestSupport.h"
#include "UnitMain.h"

namespace report_test {

class ControlWorld : public TempWorld {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new control instance (one reference), made through the class factory.
  IPrentolo* NewControl();
  std::string CaptionOf(IPrentolo* control);
  void Connect(IPrentolo* control, const std::string& connectionString);
  void AddSql(IPrentolo* control, const std::string& sql);
  void SetCaption(IPrentolo* control, const std::string& text);
  static void ResetSharedState();

  IPrentolo* control_ = nullptr;
};

}  // namespace report_test
