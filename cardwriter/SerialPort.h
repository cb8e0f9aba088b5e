// The card writer's channel to its serial port: opens the port for overlapped I/O with fixed
// settings, writes commands, and runs a monitor thread that tells the owner window, one
// notification at a time, that received bytes are waiting. The owner reads them on its thread.
#pragma once

#include <atomic>

#include "windows.h"

class SerialPort {
 public:
  static constexpr DWORD kQueueSize = 1024;

  SerialPort();
  virtual ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // The window that receives WM_COMMNOTIFY (wParam 1, lParam the bytes queued).
  void SetOwner(HWND owner);
  bool Open();
  void Close();
  bool IsOpen() const { return m_port != INVALID_HANDLE_VALUE; }
  // Returns the bytes written, 0 on failure or when the port is closed.
  DWORD Write(const BYTE* bytes, DWORD length);
  // Takes the waiting bytes, at most `capacity` of them (the rest stays queued and is announced
  // again). *failed tells a failed read apart from nothing to read.
  DWORD Read(BYTE* buffer, DWORD capacity, bool* failed = nullptr);
  // Reads and drops every waiting byte.
  void Purge();
  bool Configure();
  // The owner has dealt with the bytes of the last notification: the next one may come.
  void SignalReady();

  static unsigned __stdcall MonitorThread(void* port);

  // Bytes waiting in the port's input queue (0 when it is closed).
  DWORD QueuedBytes();
  // The monitor thread is still there: a port whose device went away has lost it.
  bool MonitorRunning() const;

 private:

  HANDLE m_readyEvent;
  int m_parityFlag;
  HANDLE m_monitorThread;
  std::atomic<int> m_running;
  HWND m_owner;
  OVERLAPPED m_readOverlapped;
  OVERLAPPED m_writeOverlapped;
  HANDLE m_port;
  DWORD m_outputQueueSize;
  DWORD m_inputQueueSize;
  BYTE m_byteSize;
  int m_stopBits;  // 1 one, 2 two, any other one and a half
  int m_parity;    // 0 none, 1 even, 2 odd
  DWORD m_baudRate;
  int m_portNumber;
};
