#include "HttpRequest.h"

CHttpRequest::CHttpRequest(const CHttpRequest& other)
    : m_response(other.m_response),
      m_contentEncoding(other.m_contentEncoding),
      m_url(other.m_url),
      m_cookie(other.m_cookie),
      m_body(other.m_body),
      m_downloadPath(other.m_downloadPath),
      m_responseCode(other.m_responseCode),
      m_transferComplete(other.m_transferComplete) {}

CHttpRequest::~CHttpRequest() {
  FreeChunks();
  if (m_file) fclose(m_file);
}

void CHttpRequest::FreeChunks() {
  for (HttpChunk& chunk : m_chunks) delete[] chunk.data;
  m_chunks.clear();
}
