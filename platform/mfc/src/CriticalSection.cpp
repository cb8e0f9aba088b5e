/*
 * Holds a Windows critical section for the object's lifetime; failed initialisation aborts the
 * process, and each Lock needs an Unlock on the same thread.
 */
#include "afxmt.h"

#include <cstdio>
#include <cstdlib>

CCriticalSection::CCriticalSection() : m_sect{} {
  if (InitializeCriticalSectionAndSpinCount(&m_sect, 0)) return;
  std::fputs("CCriticalSection: out of memory\n", stderr);
  std::abort();
}

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock() {
  EnterCriticalSection(&m_sect);
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  LeaveCriticalSection(&m_sect);
  return TRUE;
}
