/*
 * Tells the time in epoch seconds, either real time plus an offset or a frozen moment, under one
 * lock for readers and movers alike.
 */
#include "ServerClock.h"

#include <ctime>

namespace standin {

long long ServerClock::Now() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_frozen ? m_at : static_cast<long long>(std::time(nullptr)) + m_offset;
}

void ServerClock::Freeze(long long seconds) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_frozen = true;
  m_at = seconds;
}

void ServerClock::Advance(long long seconds) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_frozen) m_at += seconds;
  else m_offset += seconds;
}

// Also drops what earlier Advance calls added.
void ServerClock::UseRealTime() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_frozen = false;
  m_offset = 0;
}

}  // namespace standin
