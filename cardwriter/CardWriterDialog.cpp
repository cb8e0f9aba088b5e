#include "CardWriterDialog.h"

#include <string>

#include "CardWriterProtocol.h"
#include "CardWriterTexts.h"
#include "TrackScrambler.h"
#include "winlayer/Resources.h"

using namespace CardWriterProtocol;

namespace {

constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Pop-up with a sizing border, no caption and no system menu.
const winlayer::DialogTemplate kCardWriterTemplate = {
    IDD_CARD_WRITER, 0, 0, 187, 99, WS_POPUP | WS_THICKFRAME, 0, "", "System", 10,
    {
        {"Button", IDOK, kButtonOk, 111, 79, 30, 13, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {"Button", IDCANCEL, kButtonCancel, 144, 79, 30, 13, kButtonStyle, 0},
        {"Static", IDC_STATUS_TEXT, "", 27, 28, 124, 16, WS_VISIBLE | SS_LEFT, 0},
        {"Button", IDC_REREAD, kButtonReread, 45, 79, 30, 13, kButtonStyle, 0},
        {"Button", IDC_REWRITE, kButtonRewrite, 12, 79, 30, 13, kButtonStyle, 0},
        {"Button", IDC_READBACK, kButtonReadBack, 78, 79, 30, 13, kButtonStyle, 0},
    }};
const winlayer::ResourceRegistration kTemplateRegistration(kCardWriterTemplate);

std::string Text(const CString& text) { return std::string(static_cast<LPCSTR>(text)); }

}  // namespace

BEGIN_MESSAGE_MAP(CardWriterDialog, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_READBACK, ReadBack)
  ON_BN_CLICKED(IDC_REREAD, ReadBack)
  ON_BN_CLICKED(IDC_REWRITE, WriteCard)
  ON_MESSAGE(WM_COMMNOTIFY, OnCommNotify)
END_MESSAGE_MAP()

CardWriterDialog::CardWriterDialog(const char* data, CWnd* parent)
    : CDialog(IDD_CARD_WRITER, parent),
      m_replyLength(0),
      m_data(data ? data : ""),
      m_pending(kPendingNone),
      m_timerRunning(0),
      m_commandTimerRunning(false),
      m_verified(false) {}

void CardWriterDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_ok);
  DDX_Control(pDX, IDCANCEL, m_cancel);
  DDX_Control(pDX, IDC_REWRITE, m_rewrite);
  DDX_Control(pDX, IDC_REREAD, m_reread);
  DDX_Control(pDX, IDC_READBACK, m_readBack);
  DDX_Text(pDX, IDC_STATUS_TEXT, m_status);
}

BOOL CardWriterDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  TrackA = BuildTrackA();
  TrackB = BuildTrackB();
  m_port.SetOwner(GetSafeHwnd());
  if (m_port.Open()) {
    m_status = kStatusWriting;
    WriteCard();
  } else {
    // Nothing can be written: the operator can only give up.
    Show(kStatusPortFailed, kCancel);
  }
  return TRUE;
}

void CardWriterDialog::OnOK() {
  // OK is offered only for a verified card; Enter or a stray command must not end otherwise.
  if (!m_verified) return;
  CDialog::OnOK();
}

CString CardWriterDialog::BuildTrackA() const { return CString(ScrambleTrackA(Text(m_data)).c_str()); }
CString CardWriterDialog::BuildTrackB() const { return CString(ScrambleTrackB(Text(m_data)).c_str()); }

bool CardWriterDialog::AppendReplyByte(BYTE byte) {
  if (m_replyLength >= kReplyCapacity) return false;
  m_reply[m_replyLength++] = byte;
  return true;
}

const BYTE* CardWriterDialog::GetReply(size_t* length) const {
  *length = m_replyLength;
  return m_reply.data();
}

void CardWriterDialog::ClearReply() { m_replyLength = 0; }

void CardWriterDialog::WriteCard() {
  SendCommand(WriteTracksCommand(Text(TrackA), Text(TrackB)), kPendingWrite, kStatusWriting);
}

void CardWriterDialog::ReadBack() { SendCommand(ReadBackCommand(), kPendingReadBack, kStatusSwiping); }

bool CardWriterDialog::SendCommand(const std::vector<BYTE>& command, int pending, const char* status) {
  // One command at a time, and none into a port that is not open: it could never be answered.
  if (m_pending != kPendingNone) return false;
  if (!m_port.IsOpen()) {
    Show(kStatusPortFailed, kCancel);
    return false;
  }
  m_verified = false;
  // Bytes that came while nothing was awaited belong to no command.
  m_port.Purge();
  ClearReply();
  m_port.Write(command.data(), static_cast<DWORD>(command.size()));
  m_pending = pending;
  SetTimer(IDT_COMMAND_TIMEOUT, kCommandTimeoutMs, nullptr);
  m_commandTimerRunning = true;
  Show(status, 0);
  return true;
}

LRESULT CardWriterDialog::OnCommNotify(WPARAM, LPARAM) {
  if (m_pending == kPendingNone) {
    m_port.Purge();
    m_port.SignalReady();
    return 0;
  }
  BYTE chunk[SerialPort::kQueueSize];
  bool failed = false;
  const DWORD count = m_port.Read(chunk, sizeof(chunk), &failed);
  if (count == 0) {
    // Announced bytes that a purge has taken already: nothing to judge, the reply is still awaited.
    if (!failed) {
      m_port.SignalReady();
      return 0;
    }
    Fail(kStatusReadFailed);
    return 0;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!AppendReplyByte(chunk[i])) {
      Fail(kStatusOverflow);
      return 0;
    }
  }
  size_t length = 0;
  const BYTE* reply = GetReply(&length);
  switch (JudgeLength(m_pending, reply, length)) {
    case ReplyLength::Incomplete:
      // Started by the first piece of a reply, not restarted by the later ones.
      if (!m_timerRunning) {
        SetTimer(IDT_REPLY_TIMEOUT, kReplyTimeoutMs, nullptr);
        m_timerRunning = IDT_REPLY_TIMEOUT;
      }
      m_port.SignalReady();
      return 0;
    case ReplyLength::TooLong:
      Fail(kStatusTooLong);
      return 0;
    case ReplyLength::Complete:
      break;
  }
  if (!HasValidLastByte(m_pending, reply[length - 1])) {
    Fail(kStatusBadFrame);
    return 0;
  }
  JudgeCompleteReply(reply, length);
  return 0;
}

void CardWriterDialog::JudgeCompleteReply(const BYTE* reply, size_t length) {
  if (m_pending == kPendingWrite) {
    // Written is not yet accepted: only a read-back shows that the card holds the blocks.
    if (IsWriteAccepted(reply, length)) {
      Finish(kStatusWritten, kCancel | kReadBack);
    } else {
      Finish(kStatusNotWritten, kCancel | kRewrite);
    }
    return;
  }
  std::string blockA, blockB;
  if (!ReadCardImage(reply, length, &blockA, &blockB)) {
    Finish(kStatusNotRead, kCancel | kReread);
    return;
  }
  if (blockA == Text(TrackA) && blockB == Text(TrackB)) {
    m_verified = true;
    Finish(kStatusVerified, kOk);
  } else {
    Finish(kStatusDataDiffers, kCancel | kRewrite);
  }
}

void CardWriterDialog::OnTimer(UINT_PTR id) {
  if (id == IDT_REPLY_TIMEOUT || id == IDT_COMMAND_TIMEOUT) {
    if (m_pending == kPendingNone) {
      // A timer that outlived its reply.
      StopTimers();
    } else {
      Fail(kStatusTimeout);
    }
  }
  CDialog::OnTimer(id);
}

void CardWriterDialog::Fail(const char* status) {
  unsigned repeat = 0;
  if (m_pending == kPendingWrite) repeat = kRewrite;
  if (m_pending == kPendingReadBack) repeat = kReread;
  Finish(status, kCancel | repeat);
}

// Every judged reply, failure and time-out ends here: the reply is dropped, nothing is awaited,
// and the monitor thread may announce the next bytes.
void CardWriterDialog::Finish(const char* status, unsigned buttons) {
  StopTimers();
  m_port.Purge();
  ClearReply();
  m_pending = kPendingNone;
  m_port.SignalReady();
  Show(status, buttons);
}

void CardWriterDialog::StopTimers() {
  if (m_timerRunning) KillTimer(IDT_REPLY_TIMEOUT);
  if (m_commandTimerRunning) KillTimer(IDT_COMMAND_TIMEOUT);
  m_timerRunning = 0;
  m_commandTimerRunning = false;
}

void CardWriterDialog::Show(const char* status, unsigned buttons) {
  m_status = status;
  m_ok.EnableWindow((buttons & kOk) != 0);
  m_cancel.EnableWindow((buttons & kCancel) != 0);
  m_rewrite.EnableWindow((buttons & kRewrite) != 0);
  m_reread.EnableWindow((buttons & kReread) != 0);
  m_readBack.EnableWindow((buttons & kReadBack) != 0);
  UpdateData(FALSE);
}
