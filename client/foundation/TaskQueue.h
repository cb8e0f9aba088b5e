// A worker thread and the tasks waiting for it.
#pragma once

#include <list>

#include "Task.h"
#include "windows.h"

class CTaskQueue {
 public:
  CTaskQueue();
  CTaskQueue(const CTaskQueue&) = delete;
  CTaskQueue& operator=(const CTaskQueue&) = delete;
  virtual ~CTaskQueue();

  virtual void Start();
  // Cancels the current task and waits for the thread to end. Nothing when it never started.
  virtual void Stop();
  // The queue owns no task: callers keep them alive while they are queued or current.
  virtual void Push(CTask* task);
  virtual void Remove(CTask* task);
  virtual void Run();
  static unsigned __stdcall ThreadProc(void* argument);

  // For owners that test and change the queue in one step; the lock is recursive.
  void Lock();
  void Unlock();
  bool Contains(CTask* task);
  CTask* Current();

 private:
  std::list<CTask*> m_tasks;
  CTask* m_current = nullptr;
  HANDLE m_thread = nullptr;
  unsigned char m_stop = 1;  // guarded by m_lock
  CRITICAL_SECTION m_lock;
};

// Holds a queue's lock for a scope.
class CTaskQueueLock {
 public:
  explicit CTaskQueueLock(CTaskQueue& queue) : m_queue(queue) { m_queue.Lock(); }
  ~CTaskQueueLock() { m_queue.Unlock(); }
  CTaskQueueLock(const CTaskQueueLock&) = delete;
  CTaskQueueLock& operator=(const CTaskQueueLock&) = delete;

 private:
  CTaskQueue& m_queue;
};
