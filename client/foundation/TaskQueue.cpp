/*
 * Runs queued tasks one after another on a single worker thread, in the order they were pushed.
 * Push appends to the list; the loop in Run takes the front task under the lock, makes it the
 * current one and runs it with the lock released. Stop raises the flag, cancels the current task
 * and waits for the thread, then empties the list.
 */
#include "TaskQueue.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "process.h"

CTaskQueue::CTaskQueue() { InitializeCriticalSection(&m_lock); }

CTaskQueue::~CTaskQueue() {
  Stop();
  DeleteCriticalSection(&m_lock);
}

void CTaskQueue::Lock() { EnterCriticalSection(&m_lock); }

void CTaskQueue::Unlock() { LeaveCriticalSection(&m_lock); }

bool CTaskQueue::Contains(CTask* task) {
  CTaskQueueLock lock(*this);
  return std::find(m_tasks.begin(), m_tasks.end(), task) != m_tasks.end();
}

CTask* CTaskQueue::Current() {
  CTaskQueueLock lock(*this);
  return m_current;
}

void CTaskQueue::Start() {
  if (m_thread) return;
  {
    CTaskQueueLock lock(*this);
    m_stop = 0;
  }
  m_thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CTaskQueue::ThreadProc, this, 0, nullptr));
  if (m_thread) return;
  CTaskQueueLock lock(*this);
  // No thread came up, so the flag goes back to its stopped value.
  m_stop = 1;
}

void CTaskQueue::Stop() {
  if (!m_thread) return;
  CTask* current = nullptr;
  {
    // The worker tests the flag under the lock before it takes a task up, so after this block
    // it takes none: the task read here is the last one it runs.
    CTaskQueueLock lock(*this);
    m_stop = 1;
    current = m_current;
  }
  if (current) current->Cancel();
  // The lock must be free during this wait: the worker needs it to clear m_current and to see the
  // flag.
  WaitForSingleObject(m_thread, INFINITE);
  CloseHandle(m_thread);
  m_thread = nullptr;
  CTaskQueueLock lock(*this);
  m_current = nullptr;
  m_tasks.clear();
}

void CTaskQueue::Push(CTask* task) {
  CTaskQueueLock lock(*this);
  m_tasks.push_back(task);
}

void CTaskQueue::Remove(CTask* task) {
  CTaskQueueLock lock(*this);
  auto found = std::find(m_tasks.begin(), m_tasks.end(), task);
  if (found != m_tasks.end()) m_tasks.erase(found);
}

void CTaskQueue::Run() {
  for (;;) {
    CTask* task = nullptr;
    {
      CTaskQueueLock lock(*this);
      if (m_stop) return;
      if (!m_tasks.empty()) {
        task = m_tasks.front();
        m_tasks.pop_front();
        m_current = task;
        task->PrepareRun();
      }
    }
    if (!task) {
      Sleep(10);
      continue;
    }
    task->Run();
    CTaskQueueLock lock(*this);
    m_current = nullptr;
  }
}

unsigned __stdcall CTaskQueue::ThreadProc(void* argument) {
  // The C runtime keeps the seed of rand per thread, so seeding on another thread would not reach
  // this one.
  srand(static_cast<unsigned>(time(nullptr)));
  static_cast<CTaskQueue*>(argument)->Run();
  return 0;
}
