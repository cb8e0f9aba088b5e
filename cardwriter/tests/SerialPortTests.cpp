// The serial channel with its monitor thread, against a pty, with a window of the test thread
// as its owner.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "SerialPort.h"
#include "Watchdog.h"
#include "support/PtyPair.h"
#include "winlayer/Hooks.h"

namespace {

// The owner window: reads on every notification and, unless told not to, hands over at once.
struct Owner {
  SerialPort* port = nullptr;
  bool handOver = true;
  std::vector<LPARAM> notifications;
  std::vector<DWORD> readSizes;
  std::vector<BYTE> bytes;
  bool overran = false;
};

// Runs on the test thread, which owns the window, when that thread handles messages, so Owner
// needs no lock. Until SetUp has stored the Owner pointer, messages take the default path.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message != WM_COMMNOTIFY || !owner) return DefWindowProcA(window, message, wParam, lParam);
  owner->notifications.push_back(lParam);
  // The 16 bytes past the size given to Read are filled with EE; a changed one means that Read
  // wrote beyond its limit.
  BYTE buffer[SerialPort::kQueueSize + 16];
  std::memset(buffer, 0xEE, sizeof(buffer));
  const DWORD got = owner->port->Read(buffer, SerialPort::kQueueSize);
  for (size_t i = SerialPort::kQueueSize; i < sizeof(buffer); ++i) owner->overran |= buffer[i] != 0xEE;
  owner->readSizes.push_back(got);
  owner->bytes.insert(owner->bytes.end(), buffer, buffer + got);
  // Comes last, since the hand-over lets the monitor send its next notification.
  if (owner->handOver) owner->port->SignalReady();
  return 0;
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    winlayer::SetCommDevicePath(1, pty_.slavePath());
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = "SerialPortTestOwner";
    // The result is not checked, as an earlier test in the same process may have registered the
    // class; a real failure shows in the window assert.
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "SerialPortTestOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    owner_.port = &port_;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&owner_));
    port_.SetOwner(window_);
  }
  void TearDown() override {
    // The window goes first, so no notification can reach owner_ while the port closes. One test
    // has already destroyed it by now, hence the check.
    if (IsWindow(window_)) DestroyWindow(window_);
    port_.Close();
    winlayer::SetCommDevicePath(1, "");
  }

  // Waits, without pumping this thread's queue, until condition holds (at most 5 s).
  static bool WaitFor(const std::function<bool()>& condition) {
    // Pumping in this loop would run OwnerProc, which reads the queued bytes and so ends the very
    // state that a test waits for.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool PumpUntilNotified(size_t count, unsigned ms = 3000) {
    // count is the total since the test began, not the number still to come.
    return winlayer::PumpUntil([&] { return owner_.notifications.size() >= count; }, ms);
  }

  testsupport::PtyPair pty_;
  SerialPort port_;
  Owner owner_;
  HWND window_ = nullptr;
};

TEST_F(SerialPortTest, OpensOnceAndAgainAfterClosing) {
  EXPECT_TRUE(port_.Open());
  EXPECT_FALSE(port_.Open());
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_TRUE(port_.Open());
}

TEST_F(SerialPortTest, DoesNotOpenAPortHeldElsewhereOrMissing) {
  // A share mode of 0 keeps the device to this handle, so Open must fail until it is closed.
  HANDLE holder = CreateFileA("COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(port_.Open());
  EXPECT_FALSE(port_.IsOpen());
  CloseHandle(holder);
  EXPECT_TRUE(port_.Open()) << "a failed open leaves the channel reusable";
  port_.Close();
  winlayer::SetCommDevicePath(1, "/dev/no-such-card-writer");
  EXPECT_FALSE(port_.Open());
}

TEST_F(SerialPortTest, RunsTheLineAt9600EightBitsOneStopBit) {
  ASSERT_TRUE(port_.Open());
  termios settings{};
  ASSERT_EQ(tcgetattr(pty_.keeper(), &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B9600));
  // The mask covers parity and stop bits as well, so equality with CS8 also means no parity and a
  // single stop bit.
  EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
}

TEST_F(SerialPortTest, WritesReachTheWriterAndNothingGoesOutOnceClosed) {
  const std::vector<BYTE> command = {0x1B, 0x42, 0x5D};
  EXPECT_EQ(port_.Write(command.data(), 3), 0u);
  ASSERT_TRUE(port_.Open());
  EXPECT_EQ(port_.Write(command.data(), 3), 3u);
  EXPECT_EQ(pty_.Receive(3, 2000), command);
  port_.Close();
  EXPECT_EQ(port_.Write(command.data(), 3), 0u);
}

TEST_F(SerialPortTest, ABurstIsReadInPiecesThatFitTheBuffer) {
  ASSERT_TRUE(port_.Open());
  std::vector<uint8_t> burst(3000);
  // Multiplying by 7 and keeping the low byte gives 256 different values before the pattern
  // repeats, so a byte lost or misplaced nearby shows up in the comparison.
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(pty_.Send(burst));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return owner_.bytes.size() >= burst.size(); }, 5000));
  EXPECT_EQ(owner_.bytes, burst);
  EXPECT_FALSE(owner_.overran);
  ASSERT_EQ(owner_.readSizes.size(), owner_.notifications.size());
  for (size_t i = 0; i < owner_.readSizes.size(); ++i) {
    EXPECT_LE(owner_.readSizes[i], SerialPort::kQueueSize);
    EXPECT_GE(static_cast<DWORD>(owner_.notifications[i]), 1u) << "each notification carries the queued count";
  }
}

TEST_F(SerialPortTest, TheNextNotificationWaitsUntilTheOwnerHandsOver) {
  owner_.handOver = false;
  ASSERT_TRUE(port_.Open());
  ASSERT_TRUE(pty_.Send({0x1B}));
  ASSERT_TRUE(PumpUntilNotified(1));
  ASSERT_TRUE(pty_.Send({0x30}));
  // With the hand-over withheld, 150 ms of pumping must bring nothing; running out of time is the
  // expected result.
  EXPECT_FALSE(PumpUntilNotified(2, 150)) << "no second notification before the hand-over";
  port_.SignalReady();
  ASSERT_TRUE(PumpUntilNotified(2));
  EXPECT_EQ(owner_.bytes, (std::vector<BYTE>{0x1B, 0x30}));
  // The first byte was read before the second was sent, so only one is queued.
  EXPECT_EQ(owner_.notifications[1], 1);
}

TEST_F(SerialPortTest, ClosesAfterTheOwnerIsGoneWhileTheMonitorWaitsToNotify) {
  owner_.handOver = false;
  ASSERT_TRUE(port_.Open());
  ASSERT_TRUE(pty_.Send({0x01}));
  ASSERT_TRUE(PumpUntilNotified(1));
  ASSERT_TRUE(pty_.Send({0x02}));
  // The byte is queued and nobody hands the port over: the monitor waits to notify.
  ASSERT_TRUE(WaitFor([&] { return port_.QueuedBytes() == 1; }));
  // From here no hand-over can come from the owner, so Close has to end the waiting monitor
  // without one.
  DestroyWindow(window_);
  Watchdog watchdog("closing after the owner window is gone", 10);
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialPortTest, ClosesWhileANotificationToALiveOwnerIsInFlight) {
  ASSERT_TRUE(port_.Open());
  ASSERT_TRUE(pty_.Send({0x01, 0x02}));
  // This thread does not pump: the monitor thread sits in its sent notification.
  ASSERT_TRUE(WaitFor([] { return (GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) != 0; }));
  Watchdog watchdog("closing with a notification in flight", 10);
  // The notification waits for this thread, and this thread is now in Close; if Close merely
  // waited for the monitor, neither could go on.
  port_.Close();
  EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialPortTest, ClosesAfterTheWriterWasUnplugged) {
  ASSERT_TRUE(port_.Open());
  pty_.CloseMaster();
  // The monitor sees the device go and ends.
  ASSERT_TRUE(WaitFor([&] { return !port_.MonitorRunning(); }));
  Watchdog watchdog("closing after the writer went away", 10);
  port_.Close();
  // Losing the device is not passed to the owner as data.
  EXPECT_TRUE(owner_.notifications.empty());
}

}  // namespace
