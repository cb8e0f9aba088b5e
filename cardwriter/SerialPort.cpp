#include "SerialPort.h"

#include <algorithm>
#include <cstdio>

SerialPort::SerialPort()
    : m_readyEvent(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      m_parityFlag(0),
      m_monitorThread(nullptr),
      m_running(0),
      m_owner(nullptr),
      m_readOverlapped{},
      m_writeOverlapped{},
      m_port(INVALID_HANDLE_VALUE),
      m_outputQueueSize(kQueueSize),
      m_inputQueueSize(kQueueSize),
      m_byteSize(8),
      m_stopBits(1),
      m_parity(0),
      m_baudRate(CBR_9600),
      m_portNumber(1) {
  m_readOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_writeOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

SerialPort::~SerialPort() {
  Close();
  for (HANDLE event : {m_readyEvent, m_readOverlapped.hEvent, m_writeOverlapped.hEvent}) {
    if (event) CloseHandle(event);
  }
}

void SerialPort::SetOwner(HWND owner) { m_owner = owner; }

bool SerialPort::Open() {
  if (m_running || IsOpen() || !m_readyEvent || !m_readOverlapped.hEvent || !m_writeOverlapped.hEvent) return false;
  char name[16];
  std::snprintf(name, sizeof(name), "COM%d", m_portNumber);
  m_port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_port == INVALID_HANDLE_VALUE) return false;
  SetupComm(m_port, m_inputQueueSize, m_outputQueueSize);
  SetCommMask(m_port, EV_RXCHAR);
  COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 50, 2000};
  SetCommTimeouts(m_port, &timeouts);
  if (!Configure()) {
    CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
    return false;
  }
  // A notification that went to a window of an earlier opening must not hold this one up.
  SetEvent(m_readyEvent);
  // The handle from _beginthreadex stays valid after the thread ends, until Close closes it, so
  // Close can always wait on it, also for a thread that ended on its own.
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, MonitorThread, this, CREATE_SUSPENDED, nullptr));
  if (!thread) {
    CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
    return false;
  }
  m_monitorThread = thread;
  m_running = 1;
  ResumeThread(m_monitorThread);
  return true;
}

void SerialPort::Close() {
  if (!m_running) return;
  m_running = 0;
  SetEvent(m_readyEvent);
  SetCommMask(m_port, 0);
  // The monitor thread may be inside a notification sent to a window of this thread: keep
  // answering sent messages while waiting for it, or each would wait for the other.
  while (WaitForSingleObject(m_monitorThread, 10) == WAIT_TIMEOUT) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  CloseHandle(m_monitorThread);
  m_monitorThread = nullptr;
  CloseHandle(m_port);
  m_port = INVALID_HANDLE_VALUE;
}

DWORD SerialPort::Write(const BYTE* bytes, DWORD length) {
  if (!IsOpen()) return 0;
  DWORD errors = 0;
  COMSTAT status{};
  ClearCommError(m_port, &errors, &status);
  DWORD written = 0;
  if (WriteFile(m_port, bytes, length, &written, &m_writeOverlapped)) return written;
  if (GetLastError() != ERROR_IO_PENDING) return 0;
  if (!GetOverlappedResult(m_port, &m_writeOverlapped, &written, TRUE)) return 0;
  return written;
}

bool SerialPort::MonitorRunning() const {
  return m_monitorThread && WaitForSingleObject(m_monitorThread, 0) == WAIT_TIMEOUT;
}

DWORD SerialPort::QueuedBytes() {
  if (!IsOpen()) return 0;
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(m_port, &errors, &status)) return 0;
  return status.cbInQue;
}

DWORD SerialPort::Read(BYTE* buffer, DWORD capacity, bool* failed) {
  if (failed) *failed = false;
  if (!IsOpen()) return 0;
  const DWORD wanted = std::min(QueuedBytes(), capacity);
  if (wanted == 0) return 0;
  DWORD got = 0;
  if (ReadFile(m_port, buffer, wanted, &got, &m_readOverlapped)) return got;
  if (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(m_port, &m_readOverlapped, &got, TRUE)) return got;
  if (failed) *failed = true;
  return 0;
}

void SerialPort::Purge() {
  if (!IsOpen()) return;
  BYTE scratch[kQueueSize];
  DWORD left = QueuedBytes();
  while (left > 0) {
    const DWORD piece = std::min(left, kQueueSize);
    DWORD got = 0;
    if (!ReadFile(m_port, scratch, piece, &got, &m_readOverlapped) &&
        !(GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(m_port, &m_readOverlapped, &got, TRUE))) {
      return;
    }
    if (got == 0) return;
    left -= std::min(left, got);
  }
}

bool SerialPort::Configure() {
  DCB dcb{};
  dcb.DCBlength = sizeof(dcb);
  if (!GetCommState(m_port, &dcb)) return false;
  dcb.BaudRate = m_baudRate;
  dcb.fBinary = TRUE;
  dcb.fParity = m_parityFlag;
  dcb.ByteSize = m_byteSize;
  switch (m_parity) {
    case 0: dcb.Parity = NOPARITY; break;
    case 1: dcb.Parity = EVENPARITY; break;
    case 2: dcb.Parity = ODDPARITY; break;
    default: break;
  }
  switch (m_stopBits) {
    case 1: dcb.StopBits = ONESTOPBIT; break;
    case 2: dcb.StopBits = TWOSTOPBITS; break;
    default: dcb.StopBits = ONE5STOPBITS; break;
  }
  return SetCommState(m_port, &dcb) != FALSE;
}

void SerialPort::SignalReady() { SetEvent(m_readyEvent); }

unsigned __stdcall SerialPort::MonitorThread(void* argument) {
  auto* port = static_cast<SerialPort*>(argument);
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return static_cast<unsigned>(-1);
  unsigned code = 0;
  while (port->m_running) {
    const DWORD queued = port->QueuedBytes();
    if (queued > 0) {
      WaitForSingleObject(port->m_readyEvent, INFINITE);
      // Woken by Close: no notification for a port that is going away.
      if (!port->m_running) break;
      ResetEvent(port->m_readyEvent);
      SendMessageA(port->m_owner, WM_COMMNOTIFY, 1, static_cast<LPARAM>(queued));
      continue;
    }
    DWORD events = 0;
    if (WaitCommEvent(port->m_port, &events, &overlapped)) continue;
    DWORD unused = 0;
    // A wait that fails (the device went away, or Close cleared the mask) ends the thread: going
    // round again would only fail again at once.
    if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(port->m_port, &overlapped, &unused, TRUE)) {
      code = static_cast<unsigned>(-1);
      break;
    }
  }
  CloseHandle(overlapped.hEvent);
  return code;
}
