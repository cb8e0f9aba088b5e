/*
 * Runs one HTTP exchange as a task: Run performs it under the process-wide lock, converts an
 * in-memory reply to UTF-8, sets the final status, tells the listener and then signals the done
 * event that Cancel waits for.
 */
#include "HttpTask.h"

#include "DebugLog.h"
#include "FoundationTexts.h"
#include "ServerCodePage.h"

CHttpTask::CHttpTask(const CHttpTask& other)
    : CTask(other), CHttpTransport(other), m_request(other.m_request), m_tag(other.m_tag), m_sequence(other.m_sequence) {}

void CHttpTask::DoWork() {
  g_httpLock.Lock();
  Perform(&m_request, &m_cancel);
  g_httpLock.Unlock();
}

void CHttpTask::Cancel() {
  m_cancel = 1;
  WaitForSingleObject(m_doneEvent, INFINITE);
  SetEvent(m_doneEvent);
  m_status = kStatusCancelling;
}

void CHttpTask::Run() {
  m_status = kStatusRunning;
  DoWork();
  // Text replies reach every window in UTF-8; a download's file keeps the bytes as served.
  if (m_request.m_downloadPath.empty()) {
    if (size_t replaced = m_request.ConvertResponseToText()) {
      LogPrintLevel7(kLogUnconvertedReplyFormat, m_request.m_url.c_str(), replaced,
                     ServerCodePageName(CurrentServerCodePage()));
    }
  }
  m_status = m_cancel ? kStatusCancelled : kStatusOk;
  // The event is set after OnTaskDone returns, so a Cancel from another thread also waits for the
  // listener. The listener must not call Cancel on this task, or it waits for itself.
  if (m_listener) m_listener->OnTaskDone(this);
  SetEvent(m_doneEvent);
}

void CHttpTask::SetRequest(std::string url, std::string cookie, std::string body, ITaskListener* listener) {
  m_request.m_url = std::move(url);
  m_request.m_cookie = std::move(cookie);
  m_request.m_body = std::move(body);
  m_request.ClearResponse();
  m_listener = listener;
}
