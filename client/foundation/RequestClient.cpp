/*
 * Runs one reusable CHttpTask on a worker queue and answers the owner window with posted heap
 * copies of it. Request queues the task, replaces it while it still waits, or parks the new data
 * in m_pending while an exchange runs. OnTaskDone, on the worker, then starts the parked request,
 * drops an outdated reply or posts the copy. The queue's lock guards the state both threads touch,
 * and the sequence number ties a reply to its request.
 */
#include "RequestClient.h"

#include <cstdio>
#include <mutex>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "ServerCodePage.h"
#include "winlayer/Hooks.h"

namespace {

void DropRequestDone(UINT, WPARAM wParam, LPARAM) { delete reinterpret_cast<CHttpTask*>(wParam); }

}  // namespace

void RegisterRequestDoneDropper() { winlayer::RegisterPostedObjectDropper(WM_REQUEST_DONE, DropRequestDone); }

CRequestClient::CRequestClient() {
  static std::once_flag registered;
  std::call_once(registered, RegisterRequestDoneDropper);
}

// Named with its class because a virtual call in a destructor cannot reach an override of a
// derived class.
CRequestClient::~CRequestClient() { CRequestClient::Stop(); }

void CRequestClient::Start() { m_queue.Start(); }

void CRequestClient::Stop() {
  {
    // The parked request goes first, or OnTaskDone would queue it again. The lock is released
    // before the queue stops, as the worker needs it in OnTaskDone.
    CTaskQueueLock lock(m_queue);
    m_pending.reset();
  }
  m_queue.Stop();
}

void CRequestClient::Request(std::string url, std::string cookie, std::string body, HWND owner, std::string tag,
                             std::string downloadPath) {
  std::string refused;
  if (FindRefusedValue(body, &refused)) {
    Refuse(std::move(url), std::move(cookie), owner, std::move(tag), std::move(downloadPath), refused);
    return;
  }
  CTaskQueueLock lock(m_queue);
  // Read before Remove, which would erase the answer.
  bool wasQueued = m_queue.Contains(&m_task);
  m_queue.Remove(&m_task);
  m_owner = owner;
  m_tag = tag;
  PendingRequest next{std::move(url), std::move(cookie), std::move(body), std::move(downloadPath), std::move(tag),
                      ++m_sequence};
  m_dropRunningReply = false;
  // The task is in its exchange, so its strings must not change. If request 1 runs, 2 waits here
  // and 3 overwrites 2; when 1 ends, only 3 is sent and answered.
  if (!wasQueued && m_queue.Current() == &m_task && !m_replied) {
    m_pending = std::move(next);
    return;
  }
  m_pending.reset();
  ApplyAndPush(next);
}

void CRequestClient::Refuse(std::string url, std::string cookie, HWND owner, std::string tag, std::string downloadPath,
                            const std::string& character) {
  auto* reply = new CHttpTask;
  {
    // The refused request is the latest one: whatever waited or runs is not answered.
    CTaskQueueLock lock(m_queue);
    m_queue.Remove(&m_task);
    m_pending.reset();
    m_dropRunningReply = m_queue.Current() == &m_task && !m_replied;
    m_owner = owner;
    m_tag = tag;
    // Taking a new number makes IsLatest true for this reply and false for earlier ones.
    reply->m_sequence = ++m_sequence;
  }
  reply->m_status = kStatusOk;
  reply->m_tag = std::move(tag);
  reply->m_request.m_url = std::move(url);
  reply->m_request.m_cookie = std::move(cookie);
  reply->m_request.m_downloadPath = std::move(downloadPath);
  reply->m_request.m_refusedCharacter = character;
  // Answered like a request that reached no server, so that the window restores its controls;
  // posted first, so that it does so while the message is up rather than after it.
  if (!IsWindow(owner) || !PostMessageA(owner, WM_REQUEST_DONE, reinterpret_cast<WPARAM>(reply), 0)) delete reply;
  char text[512];
  std::snprintf(text, sizeof(text), kRefusedCharacterFormat, character.c_str(), CodePointName(character).c_str());
  MessageBoxA(IsWindow(owner) ? owner : nullptr, text, kMessageCaption, MB_OK | MB_ICONWARNING);
}

void CRequestClient::ApplyAndPush(PendingRequest& next) {
  m_task.m_request.m_downloadPath = std::move(next.downloadPath);
  m_task.SetRequest(std::move(next.url), std::move(next.cookie), std::move(next.body), this);
  m_task.m_tag = std::move(next.tag);
  m_task.m_sequence = next.sequence;
  m_replied = false;
  m_queue.Push(&m_task);
}

void CRequestClient::Cancel() {
  {
    CTaskQueueLock lock(m_queue);
    m_queue.Remove(&m_task);
    m_pending.reset();
    m_dropRunningReply = false;
    m_task.m_cancel = 1;
  }
  // Outside the lock: this waits for the running exchange, whose OnTaskDone takes the same lock.
  m_task.Cancel();
}

bool CRequestClient::IsLatest(const CHttpTask* reply) const { return reply && reply->m_sequence == m_sequence; }

void CRequestClient::OnTaskDone(CTask* task) {
  if (task != &m_task) return;
  CTaskQueueLock lock(m_queue);
  // From here a new Request may refill the task directly, even while the queue still names it as
  // current.
  m_replied = true;
  if (m_pending) {
    // Replaced while it ran: only the latest request is answered.
    ApplyAndPush(*m_pending);
    m_pending.reset();
    return;
  }
  if (m_dropRunningReply) {
    m_dropRunningReply = false;
    return;
  }
  if (!IsWindow(m_owner)) return;
  // The window gets its own copy because the task may be refilled before the message is handled.
  CHttpTask* copy = new CHttpTask(m_task);
  if (!PostMessageA(m_owner, WM_REQUEST_DONE, reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}
