// Serial ports through the Win32 functions, against a pty standing in for the device.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <termios.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/PtyPair.h"
#include "windows.h"

namespace {

constexpr int kPort = 9;  // COM9, pointed at the pty

class CommPortTest : public ::testing::Test {
 protected:
  // The path has to be set before a test opens COM9. If the pty could not be made, the fatal
  // assertion keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    winlayer::SetCommDevicePath(kPort, pty_.slavePath());
  }
  void TearDown() override {
    // A test that closes port_ itself must store a new handle or INVALID_HANDLE_VALUE in it, or
    // the handle would be closed twice here. The empty path then drops the override for the next
    // test.
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    winlayer::SetCommDevicePath(kPort, "");
  }

  // Does not store the handle: a caller that wants TearDown to close it assigns it to port_.
  HANDLE OpenPort(DWORD flags = FILE_FLAG_OVERLAPPED) {
    return CreateFileA("COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  }

  void OpenImmediateReads() {
    port_ = OpenPort();
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    // MAXDWORD followed by two zeros makes a read return at once with what is queued, even
    // nothing. A write may take 50 ms a byte plus 2000 ms, so 2150 ms for three bytes.
    COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 50, 2000};
    ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
  }

  // Reads the count of received bytes without taking them, so a test can look before it reads.
  DWORD Queued() {
    DWORD errors = 0;
    COMSTAT status{};
    EXPECT_TRUE(ClearCommError(port_, &errors, &status));
    return status.cbInQue;
  }

  bool WaitQueued(DWORD count) {
    // Bytes sent into the pty need not be in the port's queue when Send returns. This polls about
    // every millisecond for some two seconds, then lets a last look decide.
    for (int i = 0; i < 2000 && Queued() < count; ++i) usleep(1000);
    return Queued() >= count;
  }

  testsupport::PtyPair pty_;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

// The first four values go into the DCB; speed and twoStopBits are what the terminal itself should
// then show.
struct LineSettings {
  DWORD baud;
  BYTE byteSize;
  BYTE parity;
  BYTE stopBits;
  speed_t speed;
  bool twoStopBits;
};

TEST_F(CommPortTest, LineSettingsReachTheDeviceAndReadBack) {
  const LineSettings cases[] = {
      {CBR_9600, 8, NOPARITY, ONESTOPBIT, B9600, false},
      {CBR_19200, 7, EVENPARITY, TWOSTOPBITS, B19200, true},
      {CBR_4800, 8, ODDPARITY, ONESTOPBIT, B4800, false},
      {CBR_115200, 5, SPACEPARITY, ONE5STOPBITS, B115200, true},
  };
  port_ = OpenPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    // Starting from the current state keeps the fields this test does not set at values the port
    // already has.
    ASSERT_TRUE(GetCommState(port_, &dcb));
    dcb.BaudRate = c.baud;
    dcb.fBinary = 1;
    dcb.ByteSize = c.byteSize;
    dcb.Parity = c.parity;
    dcb.StopBits = c.stopBits;
    ASSERT_TRUE(SetCommState(port_, &dcb));

    termios settings{};
    // Asking the terminal directly shows that the settings arrived, which GetCommState alone could
    // not prove.
    ASSERT_EQ(tcgetattr(pty_.keeper(), &settings), 0);
    // A pty keeps eight bits without parity whatever it is told; speed and stop bits it keeps.
    EXPECT_EQ(cfgetospeed(&settings), c.speed);
    EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.twoStopBits);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u) << "the port runs raw";

    DCB back{};
    ASSERT_TRUE(GetCommState(port_, &back));
    EXPECT_EQ(back.BaudRate, c.baud);
    EXPECT_EQ(back.ByteSize, c.byteSize);
    EXPECT_EQ(back.Parity, c.parity);
    // Termios has one flag, CSTOPB, for more than one stop bit, so it cannot tell ONE5STOPBITS
    // from TWOSTOPBITS. The last case therefore needs the layer to give back the exact value that
    // was set.
    EXPECT_EQ(back.StopBits, c.stopBits);
  }
}

TEST_F(CommPortTest, RefusesSettingsTheLineCannotHave) {
  port_ = OpenPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  DCB good{};
  ASSERT_TRUE(GetCommState(port_, &good));
  good.BaudRate = CBR_9600;
  good.ByteSize = 8;
  ASSERT_TRUE(SetCommState(port_, &good));
  // Each copy differs from the accepted state in one field, so a refusal can only come from that
  // field.
  DCB unsupportedBaud = good, nineBits = good, badParity = good;
  unsupportedBaud.BaudRate = CBR_14400;
  nineBits.ByteSize = 9;
  badParity.Parity = 7;
  for (DCB* dcb : {&unsupportedBaud, &nineBits, &badParity}) {
    EXPECT_FALSE(SetCommState(port_, dcb));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  DCB back{};
  ASSERT_TRUE(GetCommState(port_, &back));
  // The first refused state asked for 14400, so reading 9600 shows that it left no trace.
  EXPECT_EQ(back.BaudRate, static_cast<DWORD>(CBR_9600)) << "a refused state changes nothing";
}

TEST_F(CommPortTest, APortHasOneOpenerAtATime) {
  port_ = OpenPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  // The first handle is still open here, so the failure comes from the port being in use and not
  // from a missing device.
  HANDLE second = OpenPort();
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CloseHandle(port_));
  port_ = OpenPort();
  EXPECT_NE(port_, INVALID_HANDLE_VALUE) << "closing gives the port back";
}

TEST_F(CommPortTest, MissingOrUnfitDevicesDoNotOpen) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "comm-not-a-tty";
  std::ofstream(file) << "x";
  // The second device exists but is an ordinary file, and it is expected to fail with the same
  // error as a missing one.
  const struct {
    std::string device;
    DWORD error;
  } cases[] = {{"/dev/does-not-exist-tty", ERROR_FILE_NOT_FOUND}, {file.string(), ERROR_FILE_NOT_FOUND}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    winlayer::SetCommDevicePath(kPort, c.device);
    EXPECT_EQ(OpenPort(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  std::filesystem::remove(file);
  EXPECT_EQ(CreateFileA("LPT1", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST(CommPortNames, AreRecognisedWithOrWithoutTheDevicePrefix) {
  // Zero stands for "not a port". Numbers run from 1 to 256 and letter case does not matter, but a
  // leading zero, a trailing space or a missing number is refused.
  const struct {
    const char* name;
    int number;
  } cases[] = {{"COM1", 1}, {"com2", 2}, {"\\\\.\\COM12", 12}, {"COM256", 256}, {"COM0", 0},
               {"COM01", 0}, {"COM257", 0}, {"COM", 0},        {"COMX", 0},     {"LPT1", 0},
               {"COM1 ", 0}, {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(winlayer::CommPortNumber(c.name), c.number) << (c.name ? c.name : "null");
}

TEST(CommDevices, ComeFromTheEnvironmentThenTheSettingsFileThenTheDefault) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("comm-home-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  // The lines differ on purpose: a comment line, spaces around the equals sign, a lower-case name
  // and a comment after the value.
  std::ofstream(home / "comm.conf") << "# serial devices\nCOM3 = /dev/ttyUSB0\ncom4=/dev/ttyACM1 # the second one\n";
  const char* oldHome = getenv("WINLAYER_HOME");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("WINLAYER_HOME", home.c_str(), 1);
  setenv("WINLAYER_COM4", "/dev/pts/77", 1);

  // COM3 is only in the file, COM4 is in both and takes the environment's value, and COM1 is in
  // neither and gets the default.
  EXPECT_EQ(winlayer::CommDevicePath(3), "/dev/ttyUSB0");
  EXPECT_EQ(winlayer::CommDevicePath(4), "/dev/pts/77");
  EXPECT_EQ(winlayer::CommDevicePath(1), "/dev/ttyS0");
  winlayer::SetCommDevicePath(3, "/dev/ttyUSB5");
  EXPECT_EQ(winlayer::CommDevicePath(3), "/dev/ttyUSB5");
  // An empty path removes the override set above, so the file's value shows again.
  winlayer::SetCommDevicePath(3, "");
  EXPECT_EQ(winlayer::CommDevicePath(3), "/dev/ttyUSB0");

  unsetenv("WINLAYER_COM4");
  // The variable is looked up on each call, so the file's entry counts as soon as the variable is
  // gone.
  EXPECT_EQ(winlayer::CommDevicePath(4), "/dev/ttyACM1");
  if (oldHome) setenv("WINLAYER_HOME", savedHome.c_str(), 1);
  else unsetenv("WINLAYER_HOME");
  std::filesystem::remove_all(home);
}

TEST_F(CommPortTest, WritesReachTheDeviceAndQueuedBytesAreReadAtOnce) {
  OpenImmediateReads();
  OVERLAPPED write{};
  write.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const BYTE frame[] = {0x1B, 0x42, 0x5D};
  DWORD written = 0;
  // An overlapped write may finish in the call or go on after it, and both are right. When it is
  // pending, the waiting GetOverlappedResult fills in the count.
  if (!WriteFile(port_, frame, sizeof(frame), &written, &write)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    ASSERT_TRUE(GetOverlappedResult(port_, &write, &written, TRUE));
  }
  EXPECT_EQ(written, 3u);
  // A timeout of 0 only looks at the event. It is a manual-reset event, so an earlier wait on it
  // would not have cleared the signal.
  EXPECT_EQ(WaitForSingleObject(write.hEvent, 0), WAIT_OBJECT_0) << "the event tells the write ended";
  EXPECT_EQ(pty_.Receive(3, 2000), std::vector<uint8_t>(frame, frame + 3));

  OVERLAPPED read{};
  read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  BYTE buffer[16];
  // A start value other than 0 proves that the empty read stores its count.
  DWORD got = 99;
  EXPECT_TRUE(ReadFile(port_, buffer, sizeof(buffer), &got, &read));
  EXPECT_EQ(got, 0u) << "nothing queued, nothing waited for";

  ASSERT_TRUE(pty_.Send({0x1B, 0x30, 0x41}));
  ASSERT_TRUE(WaitQueued(3));
  // Of three queued bytes this takes two and leaves one. The next read stores at buffer + 2, so
  // the joined bytes must equal those sent.
  EXPECT_TRUE(ReadFile(port_, buffer, 2, &got, &read));
  EXPECT_EQ(got, 2u) << "a read takes no more than it was given room for";
  EXPECT_EQ(Queued(), 1u);
  EXPECT_TRUE(ReadFile(port_, buffer + 2, sizeof(buffer) - 2, &got, &read));
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 3), (std::vector<uint8_t>{0x1B, 0x30, 0x41}));
  CloseHandle(write.hEvent);
  CloseHandle(read.hEvent);
}

TEST_F(CommPortTest, ATimedReadEndsWithWhatCameInTime) {
  port_ = OpenPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  // The total limit is 0 ms a byte times 8 plus 80, so 80 ms; the interval of 0 sets no limit
  // between bytes. Two bytes cannot fill the buffer, so only the time can end the read.
  COMMTIMEOUTS timeouts{0, 0, 80, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
  OVERLAPPED read{};
  read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  BYTE buffer[8];
  DWORD got = 0;
  ASSERT_TRUE(pty_.Send({0x01, 0x02}));
  // Both bytes are queued before the clock starts, so the time measured is the read's own wait for
  // more.
  ASSERT_TRUE(WaitQueued(2));
  auto start = std::chrono::steady_clock::now();
  if (!ReadFile(port_, buffer, sizeof(buffer), &got, &read)) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_TRUE(GetOverlappedResult(port_, &read, &got, TRUE));
  }
  EXPECT_EQ(got, 2u);
  // The bound is 10 ms under the limit, to leave room for timer rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(70));
  CloseHandle(read.hEvent);
}

TEST_F(CommPortTest, AnEventWaitEndsWhenAByteArrives) {
  OpenImmediateReads();
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
  OVERLAPPED wait{};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD events = 0;
  // Nothing is queued, so the wait has to stay pending. Its result is stored later through events
  // and wait, so both must outlive it.
  ASSERT_FALSE(WaitCommEvent(port_, &events, &wait));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_EQ(WaitForSingleObject(wait.hEvent, 50), WAIT_TIMEOUT);
  DWORD unused = 0;
  // With FALSE the call only asks, and a wait still running is reported as incomplete rather than
  // failed.
  EXPECT_FALSE(GetOverlappedResult(port_, &wait, &unused, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));

  ASSERT_TRUE(pty_.Send({0x1B}));
  EXPECT_EQ(WaitForSingleObject(wait.hEvent, 2000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetOverlappedResult(port_, &wait, &unused, FALSE));
  EXPECT_EQ(events, static_cast<DWORD>(EV_RXCHAR));

  // With a byte still waiting, the next wait ends at once: nothing slips between look and wait.
  events = 0;
  EXPECT_TRUE(WaitCommEvent(port_, &events, &wait));
  EXPECT_EQ(events, static_cast<DWORD>(EV_RXCHAR));
  CloseHandle(wait.hEvent);
}

TEST_F(CommPortTest, ANewEventMaskEndsAPendingWaitWithNoEvent) {
  OpenImmediateReads();
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
  OVERLAPPED wait{};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A value other than 0 shows that the ended wait really writes an empty event set.
  DWORD events = 0xFFFF;
  ASSERT_FALSE(WaitCommEvent(port_, &events, &wait));
  std::thread clearer([&] {
    // The pause gives the main thread time to block in GetOverlappedResult, so the mask changes
    // under a wait in progress.
    usleep(20000);
    SetCommMask(port_, 0);
  });
  DWORD unused = 0;
  EXPECT_TRUE(GetOverlappedResult(port_, &wait, &unused, TRUE));
  EXPECT_EQ(events, 0u);
  clearer.join();
  EXPECT_FALSE(WaitCommEvent(port_, &events, &wait)) << "no events asked for, nothing to wait for";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(wait.hEvent);
}

TEST_F(CommPortTest, AMaskClearedAsAWaitStartsNeverLeavesTheWaitHanging) {
  OpenImmediateReads();
  // There is no pause here: the mask is cleared while the other thread may be before, in or after
  // WaitCommEvent. Many rounds give different orders a chance. The wait may be refused or may
  // start and then end, but it must not stay pending.
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
      OVERLAPPED wait{};
      DWORD events = 0, unused = 0;
      if (!WaitCommEvent(port_, &events, &wait) && GetLastError() == ERROR_IO_PENDING) {
        GetOverlappedResult(port_, &wait, &unused, TRUE);
      }
      ended = true;
    });
    SetCommMask(port_, 0);
    // Looking at the flag for about two seconds turns a hang into a failure that names its round,
    // where join alone would block forever.
    for (int i = 0; i < 2000 && !ended; ++i) usleep(1000);
    ASSERT_TRUE(ended.load()) << "round " << round;
    waiter.join();
  }
}

TEST_F(CommPortTest, AnUnpluggedDeviceFailsTheWaitInsteadOfHangingIt) {
  OpenImmediateReads();
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
  OVERLAPPED wait{};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD events = 0;
  ASSERT_FALSE(WaitCommEvent(port_, &events, &wait));
  // Closing the master side hangs up the terminal, which stands in for pulling the plug. The
  // pending wait must fail, and so must a new one, at once and not as pending.
  pty_.CloseMaster();
  DWORD unused = 0;
  EXPECT_FALSE(GetOverlappedResult(port_, &wait, &unused, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_FALSE(WaitCommEvent(port_, &events, &wait));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  CloseHandle(wait.hEvent);
}

TEST_F(CommPortTest, ClosingTheHandleEndsAWaitInAnotherThread) {
  OpenImmediateReads();
  ASSERT_TRUE(SetCommMask(port_, EV_RXCHAR));
  std::atomic<int> result{-1};
  std::atomic<DWORD> error{0};
  OVERLAPPED wait{};
  DWORD events = 0;
  ASSERT_FALSE(WaitCommEvent(port_, &events, &wait));
  // The waiter uses its own copy of the handle, because this thread overwrites port_ while the
  // waiter may still be running.
  HANDLE port = port_;
  std::thread waiter([&] {
    DWORD unused = 0;
    result = GetOverlappedResult(port, &wait, &unused, TRUE);
    // The last error belongs to a thread, so it has to be read in the waiter and handed over.
    error = GetLastError();
  });
  // Time for the waiter to block, so that the close meets a wait under way.
  usleep(20000);
  ASSERT_TRUE(CloseHandle(port_));
  port_ = INVALID_HANDLE_VALUE;
  waiter.join();
  EXPECT_EQ(result.load(), FALSE);
  EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
}

TEST_F(CommPortTest, PurgeDropsWhatIsQueued) {
  OpenImmediateReads();
  ASSERT_TRUE(pty_.Send({1, 2, 3, 4}));
  // The bytes must have arrived first, or an empty queue after the purge would prove nothing.
  ASSERT_TRUE(WaitQueued(4));
  EXPECT_TRUE(PurgeComm(port_, PURGE_RXCLEAR | PURGE_TXCLEAR));
  EXPECT_EQ(Queued(), 0u);
}

TEST_F(CommPortTest, ASynchronousHandleWaitsInTheCall) {
  // Without the overlapped flag, ReadFile gets no OVERLAPPED and has to block. The bytes come
  // after about 20 ms, far inside the limit of 2000 ms, so a full count shows that the call waited
  // for them.
  port_ = OpenPort(0);
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  COMMTIMEOUTS timeouts{0, 0, 2000, 0, 0};
  ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
  std::thread sender([&] {
    usleep(20000);
    pty_.Send({7, 8});
  });
  BYTE buffer[2];
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(port_, buffer, 2, &got, nullptr));
  EXPECT_EQ(got, 2u);
  sender.join();
}

TEST(CommHandles, OtherHandlesAreNotPorts) {
  // An event is a valid handle of another kind, so the error comes from the kind of object and not
  // from a closed or null handle.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DCB dcb{};
  EXPECT_FALSE(GetCommState(event, &dcb));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  BYTE byte = 0;
  DWORD got = 0;
  EXPECT_FALSE(ReadFile(event, &byte, 1, &got, nullptr));
  CloseHandle(event);
}

}  // namespace
