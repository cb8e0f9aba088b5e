/*
 * Manages the done event and cancel flag of a task; only the object that created the event closes
 * its handle.
 */
#include "Task.h"

CTask::CTask() : m_doneEvent(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}

CTask::CTask(const CTask& other)
    : m_status(other.m_status),
      m_cancel(other.m_cancel.load()),
      m_doneEvent(other.m_doneEvent),
      m_listener(other.m_listener),
      m_ownsEvent(false) {}

CTask::~CTask() {
  if (m_ownsEvent && m_doneEvent) CloseHandle(m_doneEvent);
}

void CTask::PrepareRun() {
  ResetEvent(m_doneEvent);
  m_cancel = 0;
}
