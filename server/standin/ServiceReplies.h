// The reply helpers the services share: form values, UTF-8 XML and text replies, and the guard
// that lets only requests of a logged-in operator through.
#pragma once

#include <functional>
#include <string>

#include "StandInServer.h"

namespace standin {

// The plain-text answer to a request without a valid session.
inline constexpr char kNotLoggedInText[] = "not logged in";
// The server adds the charset of its code page to text replies.
inline constexpr char kXmlReplyType[] = "text/xml";
inline constexpr char kTextReplyType[] = "text/plain";

inline std::string FormValue(const Request& request, const char* key) {
  auto it = request.form.find(key);
  return it == request.form.end() ? std::string() : it->second;
}

inline Reply TextReply(const std::string& body, const char* type = kXmlReplyType, int status = 200) {
  Reply reply;
  reply.status = status;
  reply.body = body;
  reply.contentType = type;
  return reply;
}

using Handler = std::function<Reply(const Request&)>;

// Wraps a handler so that only requests that carry the session cookie of a login reach it.
inline Handler Guarded(TicketDatabase* db, Handler handler) {
  return [db, handler](const Request& request) {
    if (request.sessionCookie.empty() || !db->SessionLogin(request.sessionCookie)) {
      return TextReply(kNotLoggedInText, kTextReplyType);
    }
    return handler(request);
  };
}

}  // namespace standin
