/*
 * Holds one request's data and its reply, both as served and as converted text, and releases the
 * chunks and the file it owns.
 */
#include "HttpRequest.h"

#include "ServerCodePage.h"

// Chunks and file are left out: the destructor frees both, so sharing them would release them
// twice.
CHttpRequest::CHttpRequest(const CHttpRequest& other)
    : m_response(other.m_response),
      m_contentEncoding(other.m_contentEncoding),
      m_url(other.m_url),
      m_cookie(other.m_cookie),
      m_body(other.m_body),
      m_downloadPath(other.m_downloadPath),
      m_responseCode(other.m_responseCode),
      m_transferComplete(other.m_transferComplete),
      m_refusedCharacter(other.m_refusedCharacter),
      m_served(other.m_served),
      m_servedConverted(other.m_servedConverted) {}

CHttpRequest::~CHttpRequest() {
  FreeChunks();
  if (m_file) fclose(m_file);
}

void CHttpRequest::FreeChunks() {
  for (HttpChunk& chunk : m_chunks) delete[] chunk.data;
  m_chunks.clear();
}

size_t CHttpRequest::ConvertResponseToText() {
  size_t replaced = 0;
  std::string text = ServerBytesToText(ServedResponse(), CurrentServerCodePage(), &replaced);
  if (text != ServedResponse()) {
    // On a repeated conversion m_served already holds the original bytes and must not be
    // overwritten with converted text.
    if (!m_servedConverted) m_served = std::move(m_response);
    m_servedConverted = true;
    m_response = std::move(text);
  }
  return replaced;
}

void CHttpRequest::ClearResponse() {
  m_response.clear();
  m_served.clear();
  m_servedConverted = false;
  m_refusedCharacter.clear();
}
