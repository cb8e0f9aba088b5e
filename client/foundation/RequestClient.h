// Per-window request client: turns a call on the user-interface thread into an HTTP exchange on
// its own worker thread and hands the result back as a posted WM_REQUEST_DONE.
#pragma once

#include <optional>
#include <string>

#include "HttpTask.h"
#include "TaskQueue.h"
#include "windows.h"

// wParam: a heap CHttpTask copy that belongs to the receiving window from the moment it is
// posted (the handler deletes it); lParam: 0.
#define WM_REQUEST_DONE (WM_USER + 101)

// Deletes the CHttpTask copy of a WM_REQUEST_DONE that could not be delivered (its window was
// destroyed first). Registered by the first CRequestClient; registering again is harmless.
void RegisterRequestDoneDropper();

class CRequestClient : public ITaskListener {
 public:
  CRequestClient();
  CRequestClient(const CRequestClient&) = delete;
  CRequestClient& operator=(const CRequestClient&) = delete;
  // Stops the worker if the owner has not done so.
  ~CRequestClient() override;

  // Worker thread: posts a copy of the finished task to the owner window, if it still exists.
  void OnTaskDone(CTask* task) override;
  virtual void Start();
  virtual void Stop();
  // Only the latest request is performed and answered. An empty downloadPath keeps the reply
  // body in memory, and the window receives it as UTF-8 text converted from the server's code
  // page; otherwise the body is written to that file byte for byte.
  // A body that carries a refused value (FormEncode) is not sent: a message box names the
  // character, and the window is answered at once as for an exchange that reached no server
  // (kStatusOk, empty response) with m_request.m_refusedCharacter set.
  virtual void Request(std::string url, std::string cookie, std::string body, HWND owner, std::string tag,
                       std::string downloadPath = std::string());
  // Drops a waiting request, or stops the running one and waits for it (its reply still comes,
  // with kStatusCancelled).
  void Cancel();

  // Whether reply answers the latest Request. A reply posted before a newer Request was made is
  // not the newer one's even though m_tag already names it: compare reply->m_tag, or ask here.
  bool IsLatest(const CHttpTask* reply) const;

  std::string m_tag;  // the caller's label of the latest request

 private:
  struct PendingRequest {
    std::string url;
    std::string cookie;
    std::string body;
    std::string downloadPath;
    std::string tag;
    unsigned long sequence;
  };

  // Under the queue's lock, with the task neither queued nor in an exchange.
  void ApplyAndPush(PendingRequest& next);
  void Refuse(std::string url, std::string cookie, HWND owner, std::string tag, std::string downloadPath,
              const std::string& character);

  CTaskQueue m_queue;
  CHttpTask m_task;
  HWND m_owner = nullptr;  // guarded by the queue's lock
  // A Request made while the task's exchange runs waits here, so that the running exchange
  // keeps its strings; the worker queues it when that exchange ends.
  std::optional<PendingRequest> m_pending;
  // The running exchange has finished and its reply is made: its strings are free again.
  bool m_replied = false;
  // A refused request replaced the running exchange: its reply is not posted.
  bool m_dropRunningReply = false;
  unsigned long m_sequence = 0;
};
