/*
 * Makes a serial terminal device behave like a Win32 port with overlapped operations. Read, Write
 * and WaitEvent each describe their work as an Operation and pass it to Submit, which tries it at
 * once and queues it if it cannot finish. One engine thread per port polls the device and
 * completes queued operations when bytes, room or a deadline arrive. mutex_ guards the queue,
 * settings, time-outs and event mask, and an eventfd wakes the engine. Results go into the
 * OVERLAPPED structure under the lock; event handles are set after it is released.
 */
#include "CommPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace winlayer {
namespace {

// OVERLAPPED.Internal of an operation that has not ended yet.
constexpr ULONG_PTR kPending = 0x103;

struct SpeedEntry {
  DWORD baud;
  speed_t speed;
};
// Used in both directions, because termios speeds are codes and need not equal the baud rate. A
// rate missing here is refused by SetState.
constexpr SpeedEntry kSpeeds[] = {
    {110, B110},     {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},   {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedForBaud(DWORD baud, speed_t* speed) {
  for (const auto& entry : kSpeeds) {
    if (entry.baud == baud) {
      *speed = entry.speed;
      return true;
    }
  }
  return false;
}

// Gives 0 for a speed outside the table, so a DCB read from such a device has BaudRate 0.
DWORD BaudForSpeed(speed_t speed) {
  for (const auto& entry : kSpeeds) {
    if (entry.speed == speed) return entry.baud;
  }
  return 0;
}

// EBUSY is what open reports for a terminal in exclusive mode, so a port in use shows up as access
// denied.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Turns off line editing, echo, signals, character translation and flow control. CLOCAL ignores
// the carrier line and CREAD enables the receiver. Character size, parity and stop bits are left
// alone, so SetState clears those itself.
void MakeRaw(termios* settings) {
  settings->c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | INPCK);
  settings->c_oflag &= ~OPOST;
  settings->c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings->c_cflag |= CLOCAL | CREAD;
  // Reads never wait inside the driver: the engine decides how long an operation lasts.
  settings->c_cc[VMIN] = 0;
  settings->c_cc[VTIME] = 0;
}

// Describes the device as found, so that GetState has an answer before the first SetState.
DCB DcbFromTermios(const termios& settings) {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = BaudForSpeed(cfgetospeed(&settings));
  dcb.fBinary = 1;
  dcb.fParity = (settings.c_iflag & INPCK) ? 1 : 0;
  dcb.fOutxCtsFlow = (settings.c_cflag & CRTSCTS) ? 1 : 0;
  dcb.fRtsControl = (settings.c_cflag & CRTSCTS) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fOutX = (settings.c_iflag & IXON) ? 1 : 0;
  dcb.fInX = (settings.c_iflag & IXOFF) ? 1 : 0;
  switch (settings.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
  }
  // CMSPAR turns odd and even parity into mark and space, so it must be tested before PARODD is
  // given its usual meaning.
  if (!(settings.c_cflag & PARENB)) {
    dcb.Parity = NOPARITY;
  } else if (settings.c_cflag & CMSPAR) {
    dcb.Parity = (settings.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  } else {
    dcb.Parity = (settings.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  }
  dcb.StopBits = (settings.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  dcb.XonChar = static_cast<char>(settings.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(settings.c_cc[VSTOP]);
  return dcb;
}

}  // namespace

// Opens and locks the device, switches it to raw mode and starts the engine. Returns null with a
// Win32 code in error when the device is missing, is not a terminal or is in use.
std::shared_ptr<CommPort> CommPort::Open(const std::string& devicePath, bool overlapped, DWORD* error) {
  // O_NONBLOCK keeps open from waiting for a carrier and lets reads and writes return at once;
  // O_NOCTTY keeps the device from becoming the controlling terminal.
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrorFromErrno(errno);
    return nullptr;
  }
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
    ::close(fd);
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // A port belongs to one opener at a time. The lock also holds against root, which the
  // terminal's exclusive mode does not.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);
  MakeRaw(&settings);
  tcsetattr(fd, TCSANOW, &settings);
  // Bytes that arrived before the port was opened belong to no one.
  tcflush(fd, TCIFLUSH);

  // From here the object owns fd, so the early return below closes it through the destructor.
  std::shared_ptr<CommPort> port(new CommPort(fd, overlapped));
  port->dcb_ = DcbFromTermios(settings);
  port->wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (port->wakeFd_ < 0) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // Started last, when all that the thread uses is in place. It gets a plain pointer, since a
  // shared one would keep the port alive for ever; the destructor joins the thread instead.
  port->engine_ = std::thread([raw = port.get()] { raw->RunEngine(); });
  *error = 0;
  return port;
}

CommPort::CommPort(int fd, bool overlapped) : fd_(fd), overlapped_(overlapped) {}

// Stops the engine first, then ends what is still queued, and closes the descriptors only when no
// thread polls them any more.
CommPort::~CommPort() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // The engine may be asleep in poll without a time limit, so setting stopping_ alone would leave
  // the join waiting.
  Wake();
  // No thread was started if Open failed to create the eventfd.
  if (engine_.joinable()) engine_.join();
  std::deque<HANDLE> toSignal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    FailAll(ERROR_OPERATION_ABORTED, &toSignal);
  }
  SignalAll(toSignal);
  ioctl(fd_, TIOCNXCL);
  flock(fd_, LOCK_UN);
  ::close(fd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Translates the port's time-outs into the end conditions that ProgressRead checks. The buffer is
// used directly, without a copy.
BOOL CommPort::Read(void* buffer, DWORD length, DWORD* done, OVERLAPPED* overlapped, DWORD* error) {
  Operation operation;
  operation.kind = Kind::Read;
  operation.overlapped = overlapped;
  operation.input = static_cast<BYTE*>(buffer);
  operation.length = length;
  COMMTIMEOUTS timeouts;
  {
    // Time-outs are copied when the operation starts, so a later SetTimeouts does not affect it.
    std::lock_guard<std::mutex> lock(mutex_);
    timeouts = timeouts_;
  }
  const auto now = Clock::now();
  const bool intervalMax = timeouts.ReadIntervalTimeout == MAXDWORD;
  if (intervalMax && timeouts.ReadTotalTimeoutMultiplier == 0 && timeouts.ReadTotalTimeoutConstant == 0) {
    // Ends on the first try with whatever has arrived, even nothing.
    operation.immediate = true;
  } else if (intervalMax && timeouts.ReadTotalTimeoutMultiplier == MAXDWORD &&
             timeouts.ReadTotalTimeoutConstant != MAXDWORD) {
    // Ends as soon as there is at least one byte, or when the constant runs out.
    operation.anyByte = true;
    operation.hasTotalDeadline = timeouts.ReadTotalTimeoutConstant != 0;
    operation.totalDeadline = now + std::chrono::milliseconds(timeouts.ReadTotalTimeoutConstant);
  } else {
    // With multiplier 10, length 100 and constant 500 the limit is 1500 ms. The sum is done in 64
    // bits because the product can exceed a DWORD.
    const uint64_t total = uint64_t(timeouts.ReadTotalTimeoutMultiplier) * length + timeouts.ReadTotalTimeoutConstant;
    // With both values 0 there is no overall limit, and totalDeadline is ignored.
    operation.hasTotalDeadline = timeouts.ReadTotalTimeoutMultiplier != 0 || timeouts.ReadTotalTimeoutConstant != 0;
    operation.totalDeadline = now + std::chrono::milliseconds(total);
    operation.interval = intervalMax ? 0 : timeouts.ReadIntervalTimeout;
  }
  return Submit(operation, done, error);
}

BOOL CommPort::Write(const void* buffer, DWORD length, DWORD* done, OVERLAPPED* overlapped, DWORD* error) {
  Operation operation;
  operation.kind = Kind::Write;
  operation.overlapped = overlapped;
  operation.output = static_cast<const BYTE*>(buffer);
  operation.length = length;
  COMMTIMEOUTS timeouts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    timeouts = timeouts_;
  }
  // With multiplier 2, 50 bytes and constant 100 the write has 200 ms; a total of 0 means no
  // limit.
  const uint64_t total = uint64_t(timeouts.WriteTotalTimeoutMultiplier) * length + timeouts.WriteTotalTimeoutConstant;
  operation.hasTotalDeadline = total != 0;
  operation.totalDeadline = Clock::now() + std::chrono::milliseconds(total);
  return Submit(operation, done, error);
}

// The count is of no use for a wait: the result goes through eventMask when the operation
// completes.
BOOL CommPort::WaitEvent(DWORD* eventMask, OVERLAPPED* overlapped, DWORD* error) {
  Operation operation;
  operation.kind = Kind::Wait;
  operation.overlapped = overlapped;
  operation.eventMask = eventMask;
  DWORD done = 0;
  return Submit(operation, &done, error);
}

// Common start of all operations. It returns TRUE or an error when the work ends here, and FALSE
// with ERROR_IO_PENDING when an overlapped operation stays queued. A synchronous caller blocks
// until the end instead.
BOOL CommPort::Submit(Operation operation, DWORD* done, DWORD* error) {
  // A handle opened without FILE_FLAG_OVERLAPPED (or a call without an OVERLAPPED) waits here.
  OVERLAPPED local{};
  const bool synchronous = !overlapped_ || operation.overlapped == nullptr;
  // The local structure can be queued although it is on the stack, because a synchronous call does
  // not return before the operation has completed.
  if (synchronous) operation.overlapped = &local;
  OVERLAPPED* overlapped = operation.overlapped;
  // Cleared before the operation can complete; done later, it could wipe out the signal.
  if (overlapped->hEvent) ResetEvent(overlapped->hEvent);

  std::deque<HANDLE> toSignal;
  bool finished = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Checked under the lock that SetMask takes: a wait must never start after the mask that
    // would have ended it was cleared.
    if (operation.kind == Kind::Wait && eventMask_ == 0) {
      overlapped->Internal = ERROR_INVALID_PARAMETER;
      *error = ERROR_INVALID_PARAMETER;
      return FALSE;
    }
    overlapped->Internal = kPending;
    overlapped->InternalHigh = 0;
    // If one of the same kind is already waiting, trying this one now would let it overtake and
    // mix up the order of the bytes.
    const bool queuedBehind = std::any_of(operations_.begin(), operations_.end(),
                                          [&](const Operation& other) { return other.kind == operation.kind; });
    bool failed = false;
    if (!queuedBehind) {
      const auto now = Clock::now();
      switch (operation.kind) {
        case Kind::Read: finished = ProgressRead(operation, now, &failed); break;
        case Kind::Write: finished = ProgressWrite(operation, now, &failed); break;
        case Kind::Wait: finished = ProgressWait(operation, &failed); break;
      }
    }
    if (finished) {
      Complete(operation, failed ? ERROR_GEN_FAILURE : 0, &toSignal);
    } else {
      // Queued under the same lock as the attempt, so the engine or a cancel cannot slip in
      // between.
      operations_.push_back(operation);
    }
  }
  SignalAll(toSignal);
  if (!finished) {
    // The engine may be asleep with an older poll set and deadline, and must work them out again
    // with this operation included.
    Wake();
    if (!synchronous) {
      *error = ERROR_IO_PENDING;
      return FALSE;
    }
    return WaitSynchronous(overlapped, done, error);
  }
  *done = static_cast<DWORD>(overlapped->InternalHigh);
  if (overlapped->Internal != 0) {
    *error = static_cast<DWORD>(overlapped->Internal);
    return FALSE;
  }
  return TRUE;
}

// Blocks until Complete changes Internal. There is no limit of its own: the operation's deadlines,
// a cancel or a hang-up end it.
BOOL CommPort::WaitSynchronous(OVERLAPPED* overlapped, DWORD* done, DWORD* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  completed_.wait(lock, [&] { return overlapped->Internal != kPending; });
  *done = static_cast<DWORD>(overlapped->InternalHigh);
  if (overlapped->Internal != 0) {
    *error = static_cast<DWORD>(overlapped->Internal);
    return FALSE;
  }
  return TRUE;
}

// Reports the outcome of an overlapped operation. While it is pending, the call either gives
// ERROR_IO_INCOMPLETE or, with wait set, stays until it ends.
BOOL CommPort::GetResult(HANDLE self, OVERLAPPED* overlapped, DWORD* done, bool wait, DWORD* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (overlapped->Internal == kPending) {
    // A structure marked pending but absent from this port's queue would never complete here, for
    // example one that was started on another port.
    const bool known = std::any_of(operations_.begin(), operations_.end(),
                                   [&](const Operation& operation) { return operation.overlapped == overlapped; });
    if (!known) {
      *error = ERROR_INVALID_PARAMETER;
      return FALSE;
    }
    if (!wait) {
      *error = ERROR_IO_INCOMPLETE;
      return FALSE;
    }
    // Wakes every 50 ms at the latest, because closing the handle does not notify completed_.
    if (completed_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::no_timeout) continue;
    // Closing a handle ends its operations; this waiter keeps the object alive, so it does that.
    lock.unlock();
    // Looked up without the lock; the operation may end in the meantime, which the loop condition
    // then sees.
    const bool open = LookupHandle(self).get() == this;
    lock.lock();
    if (!open) {
      std::deque<HANDLE> toSignal;
      // Ends this operation along with the others, so the loop stops on its next check.
      FailAll(ERROR_OPERATION_ABORTED, &toSignal);
      lock.unlock();
      SignalAll(toSignal);
      lock.lock();
    }
  }
  *done = static_cast<DWORD>(overlapped->InternalHigh);
  if (overlapped->Internal != 0) {
    *error = static_cast<DWORD>(overlapped->Internal);
    return FALSE;
  }
  return TRUE;
}

void CommPort::CancelAll() {
  std::deque<HANDLE> toSignal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    FailAll(ERROR_OPERATION_ABORTED, &toSignal);
  }
  SignalAll(toSignal);
}

void CommPort::Setup(DWORD inQueue, DWORD outQueue) {
  // The terminal driver's buffers are fixed; the sizes are kept for what the caller asked.
  std::lock_guard<std::mutex> lock(mutex_);
  inQueue_ = inQueue;
  outQueue_ = outQueue;
}

BOOL CommPort::GetState(DCB* dcb, DWORD* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  *dcb = dcb_;
  return TRUE;
}

// Checks the whole request before touching the device, so a refused DCB leaves the port and dcb_
// as they were.
BOOL CommPort::SetState(const DCB& dcb, DWORD* error) {
  speed_t speed;
  if (!SpeedForBaud(dcb.BaudRate, &speed) || !dcb.fBinary || dcb.ByteSize < 5 || dcb.ByteSize > 8 ||
      dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS) {
    *error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  termios settings{};
  if (tcgetattr(fd_, &settings) != 0) {
    *error = ERROR_GEN_FAILURE;
    return FALSE;
  }
  // Starts from the device's current settings, cleared to raw mode, so flags from an earlier
  // SetState do not linger.
  MakeRaw(&settings);
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // The check above limits ByteSize to 5 to 8, so the index is 0 to 3; 7 bits gives index 2, CS7.
  settings.c_cflag |= kSizes[dcb.ByteSize - 5];
  switch (dcb.Parity) {
    case ODDPARITY: settings.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: settings.c_cflag |= PARENB; break;
    case MARKPARITY: settings.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: settings.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (dcb.fParity) settings.c_iflag |= INPCK;
  // The terminal driver knows no one and a half stop bits; two is the nearest it has.
  if (dcb.StopBits != ONESTOPBIT) settings.c_cflag |= CSTOPB;
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) settings.c_cflag |= CRTSCTS;
  if (dcb.fOutX) settings.c_iflag |= IXON;
  if (dcb.fInX) settings.c_iflag |= IXOFF;
  // A zero character leaves the device's current start or stop character in place.
  if (dcb.XonChar) settings.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  if (dcb.XoffChar) settings.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  cfsetispeed(&settings, speed);
  cfsetospeed(&settings, speed);
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
    *error = ERROR_GEN_FAILURE;
    return FALSE;
  }
  // Modem lines: a pty has none, so a refusal here is not a failure of the settings.
  int dtr = TIOCM_DTR;
  ioctl(fd_, dcb.fDtrControl == DTR_CONTROL_DISABLE ? TIOCMBIC : TIOCMBIS, &dtr);
  // Keeps what the caller asked for, so GetState returns one and a half stop bits even though the
  // device was set to two.
  dcb_ = dcb;
  dcb_.DCBlength = sizeof(DCB);
  return TRUE;
}

void CommPort::GetTimeouts(COMMTIMEOUTS* timeouts) {
  std::lock_guard<std::mutex> lock(mutex_);
  *timeouts = timeouts_;
}

// Applies to operations started afterwards; those already queued keep their deadlines.
void CommPort::SetTimeouts(const COMMTIMEOUTS& timeouts) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeouts_ = timeouts;
}

// Ends all queued waits successfully with an event mask of 0, which tells the waiter that the mask
// was set anew and nothing was received.
void CommPort::SetMask(DWORD eventMask) {
  std::deque<HANDLE> toSignal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    eventMask_ = eventMask;
    for (auto it = operations_.begin(); it != operations_.end();) {
      if (it->kind == Kind::Wait) {
        it->reported = 0;
        Complete(*it, 0, &toSignal);
        it = operations_.erase(it);
      } else {
        ++it;
      }
    }
  }
  SignalAll(toSignal);
  // The waits are gone from the queue, so the engine must rebuild its poll set.
  Wake();
}

DWORD CommPort::GetMask() {
  std::lock_guard<std::mutex> lock(mutex_);
  return eventMask_;
}

// Input is what the driver holds. Output is the driver's share plus the unsent part of queued
// writes: a write of 100 bytes with 30 handed over adds 70.
void CommPort::GetStatus(COMSTAT* status) {
  std::lock_guard<std::mutex> lock(mutex_);
  *status = COMSTAT{};
  status->cbInQue = QueuedInput();
  int output = 0;
  if (ioctl(fd_, TIOCOUTQ, &output) == 0 && output > 0) status->cbOutQue = static_cast<DWORD>(output);
  for (const auto& operation : operations_) {
    if (operation.kind == Kind::Write) status->cbOutQue += operation.length - operation.done;
  }
}

// Aborting and flushing happen under one lock, so the engine cannot hand more bytes of an aborted
// write to the driver in between.
void CommPort::Purge(DWORD flags) {
  std::deque<HANDLE> toSignal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (flags & PURGE_TXABORT) AbortKind(Kind::Write, ERROR_OPERATION_ABORTED, &toSignal);
    if (flags & PURGE_RXABORT) AbortKind(Kind::Read, ERROR_OPERATION_ABORTED, &toSignal);
    if (flags & PURGE_TXCLEAR) tcflush(fd_, TCOFLUSH);
    if (flags & PURGE_RXCLEAR) tcflush(fd_, TCIFLUSH);
  }
  SignalAll(toSignal);
}

// The engine thread: advance the queue, work out what to wait for, sleep in poll without the lock,
// and repeat until the port closes.
void CommPort::RunEngine() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    Progress(lock);
    // Progress may release the lock to signal events, so the flag can have changed since the loop
    // test.
    if (stopping_) break;
    short events = 0;
    bool hasDeadline = false;
    Clock::time_point deadline{};
    // Keeps the earliest of the times offered.
    auto consider = [&](Clock::time_point when) {
      if (!hasDeadline || when < deadline) deadline = when;
      hasDeadline = true;
    };
    for (const auto& operation : operations_) {
      events |= operation.kind == Kind::Write ? POLLOUT : POLLIN;
      if (operation.hasTotalDeadline) consider(operation.totalDeadline);
      // The gap between bytes is timed only once the first byte has arrived.
      if (operation.interval && operation.done > 0) {
        consider(operation.lastByte + std::chrono::milliseconds(operation.interval));
      }
    }
    int timeout = -1;
    if (hasDeadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // The cast drops the fraction, so 4.7 ms left becomes 4 and then 5, and poll does not end
      // just before the deadline. A past deadline gives 0; a distant one is cut to a minute and
      // worked out again on the next round.
      timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
    }
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, events, 0}};
    lock.unlock();
    // With nothing queued the device is left out, because poll reports a hang-up whether asked or
    // not and would return at once every time. A Wake sent before poll begins is not lost: the
    // eventfd stays readable until it is read.
    poll(fds, events ? 2 : 1, timeout);
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      // Reading resets the counter to 0; otherwise the next poll would return immediately.
      [[maybe_unused]] ssize_t ignored = ::read(wakeFd_, &count, sizeof(count));
    }
    lock.lock();
  }
}

// Tries the oldest operation of each kind and completes those that are done. The caller holds the
// lock, which is released for a moment when there are events to set.
void CommPort::Progress(std::unique_lock<std::mutex>& lock) {
  std::deque<HANDLE> toSignal;
  const auto now = Clock::now();
  bool readSeen = false, writeSeen = false, waitSeen = false;
  for (auto it = operations_.begin(); it != operations_.end();) {
    // Operations of one kind run in the order they were started.
    bool* seen = it->kind == Kind::Read ? &readSeen : it->kind == Kind::Write ? &writeSeen : &waitSeen;
    // An older operation of this kind is still unfinished, so this one has to wait its turn.
    if (*seen) {
      ++it;
      continue;
    }
    *seen = true;
    bool failed = false;
    bool finished = false;
    switch (it->kind) {
      case Kind::Read: finished = ProgressRead(*it, now, &failed); break;
      case Kind::Write: finished = ProgressWrite(*it, now, &failed); break;
      case Kind::Wait: finished = ProgressWait(*it, &failed); break;
    }
    if (!finished) {
      ++it;
      continue;
    }
    Complete(*it, failed ? ERROR_GEN_FAILURE : 0, &toSignal);
    it = operations_.erase(it);
    *seen = false;
    // The next operation of the same kind may start right away: look at the list again.
    readSeen = writeSeen = waitSeen = false;
    it = operations_.begin();
  }
  if (!toSignal.empty()) {
    // Setting events without the lock lets a thread woken by one call straight back into the port.
    lock.unlock();
    SignalAll(toSignal);
    lock.lock();
  }
}

// Takes what the driver has and returns true when the read is over. Running out of time is a
// success with a smaller count; failed is set only when the device is gone and no byte was read.
bool CommPort::ProgressRead(Operation& operation, Clock::time_point now, bool* failed) {
  while (operation.done < operation.length) {
    ssize_t count = ::read(fd_, operation.input + operation.done, operation.length - operation.done);
    if (count > 0) {
      operation.done += static_cast<DWORD>(count);
      operation.lastByte = now;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno != EAGAIN) {
      // The device has gone; what was read before still counts.
      *failed = operation.done == 0;
      return true;
    }
    // No bytes for now; whether the read is over is decided by the rules below.
    break;
  }
  // A read of length 0 also ends here, without touching the buffer.
  if (operation.done == operation.length || operation.immediate) return true;
  if (operation.anyByte && operation.done > 0) return true;
  if (operation.hasTotalDeadline && now >= operation.totalDeadline) return true;
  // With an interval of 20 ms, a read whose last byte came at 100 ms ends at 120 ms.
  if (operation.interval && operation.done > 0 &&
      now - operation.lastByte >= std::chrono::milliseconds(operation.interval)) {
    return true;
  }
  // A vanished device can look like one with no data, so it is asked for separately; without this
  // a read with no deadline would not end.
  if (HangUp()) {
    *failed = operation.done == 0;
    return true;
  }
  return false;
}

// Hands the driver as much as it accepts and returns true when the write is over. Unlike a read, a
// device error fails the write even if some bytes went out.
bool CommPort::ProgressWrite(Operation& operation, Clock::time_point now, bool* failed) {
  while (operation.done < operation.length) {
    ssize_t count = ::write(fd_, operation.output + operation.done, operation.length - operation.done);
    if (count > 0) {
      operation.done += static_cast<DWORD>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno != EAGAIN) {
      *failed = true;
      return true;
    }
    break;
  }
  if (operation.done == operation.length) return true;
  // A write that runs out of time ends with what went out, as the port's time-outs promise.
  if (operation.hasTotalDeadline && now >= operation.totalDeadline) return true;
  return false;
}

// Received bytes are checked before the hang-up, so data still queued on a lost device is reported
// first. The only event produced here is EV_RXCHAR.
bool CommPort::ProgressWait(Operation& operation, bool* failed) {
  if ((eventMask_ & EV_RXCHAR) && QueuedInput() > 0) {
    operation.reported = EV_RXCHAR;
    return true;
  }
  if (HangUp()) {
    *failed = true;
    return true;
  }
  return false;
}

// Records the result where the caller looks for it. Call it with mutex_ held and take the
// operation off the queue before releasing the lock, as its OVERLAPPED may be gone afterwards.
void CommPort::Complete(Operation& operation, DWORD error, std::deque<HANDLE>* toSignal) {
  OVERLAPPED* overlapped = operation.overlapped;
  if (operation.eventMask) *operation.eventMask = error == 0 ? operation.reported : 0;
  overlapped->InternalHigh = operation.done;
  overlapped->Internal = error;
  // The handle is copied out for SignalAll for the same reason: the structure may no longer exist
  // by then.
  if (overlapped->hEvent) toSignal->push_back(overlapped->hEvent);
  completed_.notify_all();
}

// Ends the queued operations of one kind and leaves the others in order. The caller holds the lock
// and signals the collected events.
void CommPort::AbortKind(Kind kind, DWORD error, std::deque<HANDLE>* toSignal) {
  for (auto it = operations_.begin(); it != operations_.end();) {
    if (it->kind == kind) {
      Complete(*it, error, toSignal);
      it = operations_.erase(it);
    } else {
      ++it;
    }
  }
}

// Ends everything in the queue with one error; the caller holds the lock and signals afterwards.
void CommPort::FailAll(DWORD error, std::deque<HANDLE>* toSignal) {
  for (auto& operation : operations_) Complete(operation, error, toSignal);
  operations_.clear();
}

// A device that cannot answer counts as having no input.
DWORD CommPort::QueuedInput() const {
  int queued = 0;
  if (ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0) return 0;
  return static_cast<DWORD>(queued);
}

// Asks poll without waiting. POLLHUP and POLLERR are reported even though only POLLIN is
// requested.
bool CommPort::HangUp() const {
  pollfd fd{fd_, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return false;
  return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Adds to the eventfd counter; several calls before the engine wakes merge into one wake-up.
void CommPort::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wakeFd_, &one, sizeof(one));
}

// Call it without mutex_ held. The list is emptied so that no event is set twice.
void CommPort::SignalAll(std::deque<HANDLE>& events) {
  for (HANDLE event : events) SetEvent(event);
  events.clear();
}

}  // namespace winlayer
