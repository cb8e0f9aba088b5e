// The request client's task: one HTTP exchange, and the reply object every window receives.
#pragma once

#include <string>

#include "HttpRequest.h"
#include "HttpTransport.h"
#include "Task.h"

class CHttpTask : public CTask, public CHttpTransport {
 public:
  CHttpTask() = default;
  // The reply copy posted to a window: read only, never performed. It owns none of the
  // original's chunk buffers, file or transport pointers, and does not close the event.
  CHttpTask(const CHttpTask& other);
  CHttpTask& operator=(const CHttpTask&) = delete;
  ~CHttpTask() override = default;

  void DoWork() override;
  // Asks the exchange to stop and waits, without a time limit, until the task has finished.
  void Cancel() override;
  // The queue has reset the done event and the cancel flag under its lock (PrepareRun). An
  // in-memory reply is converted from the server's code page to UTF-8 when the exchange ends.
  void Run() override;
  void SetRequest(std::string url, std::string cookie, std::string body, ITaskListener* listener) override;

  CHttpRequest m_request;
  // The tag and number of the Request this task was sent for, so that a reply to a request
  // that has since been replaced can tell itself apart (CRequestClient::IsLatest).
  std::string m_tag;
  unsigned long m_sequence = 0;
};
