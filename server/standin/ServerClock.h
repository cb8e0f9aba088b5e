// The stand-in server's own clock: what holds, reservations and the checkout's server time are
// measured by. It runs with the real time unless a test in the same process freezes or moves it.
#pragma once

#include <mutex>

namespace standin {

class ServerClock {
 public:
  // Seconds since the epoch.
  long long Now() const;
  // Stands still at seconds until moved or set again.
  void Freeze(long long seconds);
  // Moves the clock on (frozen or not).
  void Advance(long long seconds);
  void UseRealTime();

 private:
  mutable std::mutex m_lock;
  bool m_frozen = false;
  long long m_at = 0;
  long long m_offset = 0;
};

}  // namespace standin
