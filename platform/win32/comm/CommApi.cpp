// The Win32 serial functions over CommPort objects in the kernel handle table.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "CommPort.h"

using winlayer::CommPort;

namespace {

// Runs body on the port behind a handle. The local pointer keeps the object alive until body
// returns, even if another thread closes the handle meanwhile. The last error is set only on
// failure, from what body stored in error.
template <class Body>
BOOL WithPort(HANDLE file, Body body) {
  auto port = winlayer::LookupHandleAs<CommPort>(file);
  if (!port) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD error = 0;
  BOOL result = body(*port, &error);
  if (!result) SetLastError(error);
  return result;
}

// Sets the last error and returns FALSE, so callers can reject a bad pointer in one statement
// before the handle is looked up.
BOOL Invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

namespace winlayer {

// Turns COM1 to COM256, in any letter case and with or without the device prefix, into the number;
// 0 means that it is not a port name.
int CommPortNumber(const char* name) {
  if (!name) return 0;
  if (std::strncmp(name, "\\\\.\\", 4) == 0) name += 4;
  // COM plus one to three digits, which also keeps number below 1000 and so clear of overflow.
  if (std::strlen(name) < 4 || std::strlen(name) > 6) return 0;
  if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
      std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(name[2])) != 'M') {
    return 0;
  }
  int number = 0;
  for (const char* p = name + 3; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    number = number * 10 + (*p - '0');
  }
  // A leading zero is refused, so COM01 does not become a second name for COM1.
  return number >= 1 && number <= 256 && name[3] != '0' ? number : 0;
}

// CommDevicePath picks the device; FILE_FLAG_OVERLAPPED decides whether calls on the handle may
// return before they are done.
HANDLE OpenCommPort(int portNumber, DWORD flagsAndAttributes) {
  if (portNumber < 1 || portNumber > 256) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DWORD error = 0;
  auto port = CommPort::Open(CommDevicePath(portNumber), (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0, &error);
  if (!port) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  return RegisterHandle(port);
}

}  // namespace winlayer

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  const int number = winlayer::CommPortNumber(name);
  if (number == 0) {
    // Plain files go through winlayer::OpenFile; this entry opens devices only.
    SetLastError(name ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // A device cannot be created or truncated, so only OPEN_EXISTING is accepted.
  if (creationDisposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return winlayer::OpenCommPort(number, flagsAndAttributes);
}

// When an overlapped read is left pending, the count stays 0 here and the engine fills buffer
// later, so buffer and overlapped must live until the operation ends.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  if (!buffer && bytesToRead) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD* error) {
    DWORD done = 0;
    BOOL result = port.Read(buffer, bytesToRead, &done, overlapped, error);
    if (bytesRead) *bytesRead = done;
    return result;
  });
}

// The bytes are not copied: a pending write takes them from buffer later, so buffer must stay
// unchanged until the operation ends.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  if (!buffer && bytesToWrite) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD* error) {
    DWORD done = 0;
    BOOL result = port.Write(buffer, bytesToWrite, &done, overlapped, error);
    if (bytesWritten) *bytesWritten = done;
    return result;
  });
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait) {
  if (!overlapped) return Invalid();
  // The handle is passed on because a waiting GetResult checks whether it still leads to this
  // port.
  return WithPort(file, [&](CommPort& port, DWORD* error) {
    DWORD done = 0;
    BOOL result = port.GetResult(file, overlapped, &done, wait != FALSE, error);
    if (bytesTransferred) *bytesTransferred = done;
    return result;
  });
}

// Also succeeds when nothing is queued; the operations it ends report ERROR_OPERATION_ABORTED.
BOOL CancelIo(HANDLE file) {
  return WithPort(file, [](CommPort& port, DWORD*) {
    port.CancelAll();
    return TRUE;
  });
}

BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) {
  return WithPort(file, [&](CommPort& port, DWORD*) {
    port.Setup(inQueue, outQueue);
    return TRUE;
  });
}

BOOL GetCommState(HANDLE file, LPDCB dcb) {
  if (!dcb) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD* error) { return port.GetState(dcb, error); });
}

BOOL SetCommState(HANDLE file, LPDCB dcb) {
  if (!dcb) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD* error) { return port.SetState(*dcb, error); });
}

BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  if (!timeouts) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD*) {
    port.GetTimeouts(timeouts);
    return TRUE;
  });
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  if (!timeouts) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD*) {
    port.SetTimeouts(*timeouts);
    return TRUE;
  });
}

// Setting the mask ends the waits that are still queued, each with event mask 0.
BOOL SetCommMask(HANDLE file, DWORD eventMask) {
  return WithPort(file, [&](CommPort& port, DWORD*) {
    port.SetMask(eventMask);
    return TRUE;
  });
}

BOOL GetCommMask(HANDLE file, LPDWORD eventMask) {
  if (!eventMask) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD*) {
    *eventMask = port.GetMask();
    return TRUE;
  });
}

// A pending wait stores its result through eventMask when it ends, so that variable must live as
// long as the overlapped structure.
BOOL WaitCommEvent(HANDLE file, LPDWORD eventMask, LPOVERLAPPED overlapped) {
  if (!eventMask) return Invalid();
  return WithPort(file, [&](CommPort& port, DWORD* error) { return port.WaitEvent(eventMask, overlapped, error); });
}

BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT status) {
  return WithPort(file, [&](CommPort& port, DWORD*) {
    // Parity, framing and overrun errors are not reported by the terminal driver in raw mode.
    if (errors) *errors = 0;
    COMSTAT current;
    port.GetStatus(&current);
    if (status) *status = current;
    return TRUE;
  });
}

// The abort flags end queued operations; the clear flags drop bytes held by the terminal driver.
BOOL PurgeComm(HANDLE file, DWORD flags) {
  return WithPort(file, [&](CommPort& port, DWORD*) {
    port.Purge(flags);
    return TRUE;
  });
}
