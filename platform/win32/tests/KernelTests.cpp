/*
 * Checks threads, events, critical sections and process handles through the Win32 calls. Most
 * tests follow one pattern: bring an object into a known state, then wait on its handle. A short
 * wait that times out shows that the object is not signalled yet, and a wait of up to five seconds
 * leaves a slow machine time to get there.
 */
#include <atomic>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "windows.h"

namespace {

unsigned __stdcall SetFlagAndExit(void* argument) {
  static_cast<std::atomic<int>*>(argument)->store(1);
  return 42;
}

}  // namespace

TEST(Threads, RunAndSignalTheirHandleWithTheExitCode) {
  std::atomic<int> flag{0};
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SetFlagAndExit, &flag, 0, nullptr));
  ASSERT_NE(thread, nullptr);
  // The wait comes first because the exit code is final only once the thread has ended, and
  // because the thread writes to a local of this test.
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(flag.load(), 1);
  EXPECT_TRUE(CloseHandle(thread));
  // The first close gave up the handle, so a second one has to fail.
  EXPECT_FALSE(CloseHandle(thread));
}

TEST(Threads, SuspendedUntilResumed) {
  std::atomic<int> flag{0};
  HANDLE thread =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SetFlagAndExit, &flag, CREATE_SUSPENDED, nullptr));
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  EXPECT_EQ(flag.load(), 0);
  ResumeThread(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
}

TEST(Events, ManualStaysSetAutoResetsOnWait) {
  HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 10), WAIT_TIMEOUT);

  SetEvent(automatic);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 10), WAIT_TIMEOUT);

  HANDLE both[2] = {manual, automatic};
  SetEvent(automatic);
  // The manual event was reset above, so only index 1 can satisfy the wait. That wait also resets
  // the automatic event, which is why waiting for both then times out.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
  CloseHandle(manual);
  CloseHandle(automatic);
}

TEST(CriticalSections, AreRecursive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The owner may enter again, but each entry needs a leave of its own.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

TEST(Processes, AnOpenedProcessIsSignalledWhenItEnds) {
  pid_t child = fork();
  if (child == 0) {
    // Long enough for the 50 ms wait below to time out, and short enough for the second wait to
    // see the end.
    usleep(300 * 1000);
    _exit(0);
  }
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(process, 50), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
  CloseHandle(process);
  // Once the child has been reaped, its id names no process and can't be opened.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child)), nullptr);
}
