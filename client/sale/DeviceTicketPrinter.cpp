// Device mode of the ticket print dialog: the device reply's templates are filled with every
// ticket's values and the text goes to the ticket device, whose status texts say how it went.
#include <algorithm>
#include <cstdlib>

#include "DebugLog.h"
#include "FoundationTexts.h"
#include "PrintProtocol.h"
#include "PrintTexts.h"
#include "TicketPrintDlg.h"

namespace {

constexpr const char* kTrace = "TicketPrintDlg";

// A status that begins with '1' is a failure; an empty one is not.
bool Failed(const CString& status) { return !status.IsEmpty() && static_cast<LPCTSTR>(status)[0] == '1'; }
// What the operator is shown of a failure: the text after its '1'.
std::string Reason(const CString& status) { return std::string(static_cast<LPCTSTR>(status)).substr(1); }

}  // namespace

void CTicketPrintDlg::PrintByDevice(std::string body) {
  if (!m_deviceReply.Parse(body)) {
    ShowUnusableReply(body);
    return;
  }
  std::string* f = m_deviceReply.field;
  const size_t count = m_tickets.size();
  if (count == 0) return;
  if (!ListsCover({{kListNameOrderKeys, m_orderKeys.size()}, {kListNameNumbers, m_deviceReply.list.size()}})) return;

  CString status = m_deviceControl.OpenDevice(m_deviceSetting);
  if (Failed(status)) {
    MessageBox((kMsgDeviceOpenFailed + Reason(status)).c_str(), kMessageCaption, MB_ICONINFORMATION | MB_OK);
    return;
  }
  std::string data = status.GetLength() > 3 ? std::string(static_cast<LPCTSTR>(status)).substr(3) : std::string();
  status = m_deviceControl.QueryDevice();
  if (Failed(status) && MessageBox((kMsgDeviceStatusFailed + Reason(status) + kMsgDeviceFailSuffix).c_str(),
                                   kMessageCaption, MB_ICONINFORMATION | MB_OKCANCEL) == IDOK)
    return;
  long numbers[4];
  for (int i = 0; i < 4; ++i) numbers[i] = std::atol(f[19 + i].c_str());
  const char* modeText = m_mode == kDeviceModeStandard ? kModeTextStandard : kModeTextOther;
  f[18] = ReplaceAll(f[18], kSetupEscapeText, kSetupEscapeChar);
  status = m_deviceControl.SetupDevice(f[18].c_str(), numbers[0], numbers[1], numbers[2], numbers[3], modeText,
                                       data.c_str());
  if (Failed(status) && MessageBox((kMsgDeviceSetupFailed + Reason(status) + kMsgDeviceFailSuffix).c_str(),
                                   kMessageCaption, MB_ICONINFORMATION | MB_OKCANCEL) == IDOK)
    return;

  PostProgress(1, 0);
  const LPARAM step = ProgressStep(count);
  PostProgress(1, step);
  auto key = m_orderKeys.begin();
  auto entry = m_deviceReply.list.begin();
  WPARAM counter = 1;
  size_t index = 0;
  for (auto ticket = m_tickets.begin(); ticket != m_tickets.end(); ++ticket, ++index, ++key, ++entry) {
    if (!PumpMessages()) return;
    const std::string* t = ticket->field;
    std::string joined = t[3] + kJoinChar + t[4] + kJoinChar + t[5] + kJoinChar + t[6] + kJoinChar + t[7];
    struct Row {
      int field;
      std::string value;
      bool valueNeeded;
    };
    const Row rows[] = {
        {5, t[3], true},   {6, t[4], true},  {7, t[5], true},   {8, t[6], true},     {9, t[7], true},
        {10, m_handOver ? std::string() : t[8], true},          {11, t[9], true},    {12, t[10], true},
        {13, t[12], true}, {14, t[13], true}, {15, m_areaText, true}, {16, t[14], true},
        {24, *entry, false}, {17, *key, false}, {27, *key, false},
        {28, TicketCode(*entry, f[0], f[1], f[3], f[2], f[4], *ticket), false},
        {26, joined, false}, {25, t[11], true}};
    std::string text;
    for (const Row& row : rows) {
      const std::string& tpl = f[row.field];
      // A field's template is used when it is there and, for most, when the ticket has a value.
      if (tpl.empty() || (row.valueNeeded && row.value.empty())) continue;
      // With the hand-over flag the price row is left out entirely.
      if (row.field == 10 && m_handOver) continue;
      if (row.field == 17) LogTraceLevel3(kTrace, "ticket %s\n", key->c_str());
      text += ReplaceAll(tpl, kValuePlaceholder, row.value);
    }
    if (!f[23].empty()) text += f[23];
    // Ticket texts hold the codes: only their sizes are logged.
    LogTraceLevel3(kTrace, "ticket %zu: %zu characters\n", index + 1, text.size());
    status = m_deviceControl.PrintText(text.c_str());
    LogTraceLevel3(kTrace, "ticket %zu: %s\n", index + 1, Failed(status) ? "failed" : "printed");
    if (Failed(status)) {
      if (MessageBox((kMsgDevicePrintFailed + Reason(status) + kMsgDeviceFailSuffix).c_str(), kMessageCaption,
                     MB_ICONINFORMATION | MB_OKCANCEL) == IDOK)
        return;
    } else {
      m_printed[index] = true;
    }
    ++counter;
    PostProgress(counter, step);
  }
  PostProgress(0, 0);
}
