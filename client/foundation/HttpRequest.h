// One HTTP exchange's input and output, embedded in every CHttpTask.
#pragma once

#include <cstdio>
#include <list>
#include <string>

// A piece of a compressed reply body, an owned heap buffer.
struct HttpChunk {
  char* data;
  int length;
};

class CHttpRequest {
 public:
  CHttpRequest() = default;
  // A copy takes the texts only: the chunk buffers and the open file stay with the original.
  CHttpRequest(const CHttpRequest& other);
  CHttpRequest& operator=(const CHttpRequest&) = delete;
  virtual ~CHttpRequest();

  // Frees the chunk buffers and empties the list.
  void FreeChunks();

  // Reply body of an in-memory request: the exchange fills it with the bytes as served, and the
  // task turns them into UTF-8 text from the server's code page before anyone sees them.
  std::string m_response;
  std::string m_contentEncoding;  // value of the reply's content-encoding line, line end included
  std::string m_url;
  // Before the exchange the cookie header value sent (empty sends none); after it the session
  // cookie's value when the server set one.
  std::string m_cookie;
  std::string m_body;          // POST fields, sent as they are
  std::string m_downloadPath;  // empty keeps the reply in memory
  // After the exchange: the status code of the final response (0 when none came), and whether
  // the transfer ran to its end with every byte of a download written to its file.
  long m_responseCode = 0;
  bool m_transferComplete = false;
  std::list<HttpChunk> m_chunks;
  FILE* m_file = nullptr;
  bool m_writeFailed = false;  // a download's bytes did not all reach its file

  // The reply body as the server served it, before the conversion: what a signature is checked
  // over. Kept apart only when the conversion changed the bytes.
  const std::string& ServedResponse() const { return m_servedConverted ? m_served : m_response; }
  // Turns m_response from the server's code page into UTF-8 and keeps the served bytes; returns
  // the number of byte sequences that did not convert (each became U+FFFD).
  size_t ConvertResponseToText();
  // Empties the response and what was kept of it (the refused character included).
  void ClearResponse();

  // Not empty when the request was never sent: the first character of a value that the server's
  // code page cannot carry. The response is then empty.
  std::string m_refusedCharacter;

 private:
  std::string m_served;
  bool m_servedConverted = false;
};
