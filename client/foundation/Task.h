// The base of a queued task and the receiver of finished tasks.
#pragma once

#include <atomic>
#include <string>

#include "windows.h"

class CTask;

class ITaskListener {
 public:
  virtual ~ITaskListener() = default;
  // Called on the worker thread when the task has finished.
  virtual void OnTaskDone(CTask* task) = 0;
};

class CTask {
 public:
  // The done event is created signalled: a task that never ran counts as finished.
  CTask();
  CTask& operator=(const CTask&) = delete;
  virtual ~CTask();

  virtual void DoWork() = 0;
  virtual void Cancel() = 0;
  virtual void Run() = 0;
  virtual void SetRequest(std::string url, std::string cookie, std::string body, ITaskListener* listener) = 0;

  // Called by the queue, under its lock, when it takes the task up: a cancel that comes in
  // afterwards is seen by the exchange, one that came before kept the task out of the queue.
  void PrepareRun();

  std::string m_status;                  // one of the status texts; empty before the first run
  std::atomic<unsigned char> m_cancel{0};  // set to ask the running exchange to stop
  HANDLE m_doneEvent = nullptr;          // manual reset; reset while the task runs
  ITaskListener* m_listener = nullptr;

 protected:
  // A copy carries the event handle's value but never closes it.
  CTask(const CTask& other);

 private:
  bool m_ownsEvent = true;
};
