// Synchronisation classes of the class library.
#pragma once

#include "windows.h"

// A recursive lock over a Win32 critical section. It cannot be copied: the section is one object.
class CCriticalSection {
 public:
  // The section is initialised here; a failure means the process is out of memory before it has
  // started, so it ends with a message instead of an exception across the layer.
  CCriticalSection();
  ~CCriticalSection();
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  BOOL Lock();
  BOOL Unlock();
  operator CRITICAL_SECTION*() { return &m_sect; }

  CRITICAL_SECTION m_sect;
};
