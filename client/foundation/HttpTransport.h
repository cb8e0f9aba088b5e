// One HTTP exchange with the ticketing server over libcurl, on a request client's worker thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "HttpRequest.h"
#include "afxmt.h"
#include "afxstr.h"

// Held for each whole exchange: the process performs at most one at a time.
extern CCriticalSection g_httpLock;

// A compressed reply inflates into at most this many bytes; a longer body is cut there.
constexpr unsigned long kMaxInflatedBody = 0x800000;

// Limits of every exchange. The defaults suit the ticket office; tests set short ones.
struct HttpSettings {
  long connectTimeoutMs = 10000;
  long requestTimeoutMs = 60000;    // whole exchange of a reply kept in memory
  long downloadTimeoutMs = 1800000;  // whole exchange of a download (program updates can be large)
  long stallTimeoutMs = 60000;      // a download that receives nothing for this long is given up
  long pollIntervalMs = 1000;       // longest wait per pass; a cancel is noticed after this much silence
  bool verbose = false;             // libcurl's trace on stderr, with cookies and bodies left out
};
void SetHttpSettings(const HttpSettings& settings);
HttpSettings GetHttpSettings();

// The second base of CHttpTask: performs the exchange that its request describes.
class CHttpTransport {
 public:
  CHttpTransport() = default;
  // A copy is never performed, so it points at nothing of the original's.
  CHttpTransport(const CHttpTransport&) {}
  CHttpTransport& operator=(const CHttpTransport&) = delete;
  virtual ~CHttpTransport() = default;

  // Sends request as a POST and fills in its response, content encoding and cookie. cancel is
  // read afresh at every pass: once set, the exchange ends at the first pass without traffic.
  virtual void Perform(CHttpRequest* request, const std::atomic<unsigned char>* cancel);

 protected:
  CHttpRequest* m_pRequest = nullptr;
  const std::atomic<unsigned char>* m_pCancel = nullptr;
};

// libcurl's header and write callbacks; both accept every byte.
size_t HttpHeaderCallback(char* data, size_t size, size_t count, CHttpRequest* request);
size_t HttpWriteCallback(char* data, size_t size, size_t count, CHttpRequest* request);

// Inflates a gzip or zlib body into out. *outLength is the capacity on entry and the number of
// bytes written on success (0); -1 on failure. Output stops at the capacity without an error.
int InflateBody(const unsigned char* in, unsigned long inLength, unsigned char* out, unsigned long* outLength);

// Creates the folder that will hold path ('/' counts as '\').
void MakeParentDirectory(const std::string& path);
// Creates folder and every missing parent, top down. Failures show up when the file is opened.
void MakeDirectoryTree(CString folder);
