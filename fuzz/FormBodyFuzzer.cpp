// The stand-in server's form bodies as Handle takes them: split into keys and values, decoded
// from the server's code page; and a reply's text encoded back into it.
#include "CodePage.h"
#include "FormBody.h"
#include "FuzzSupport.h"
#include "StandInServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body = fuzz::Text(data, size);
  for (standin::CodePage page : {standin::CodePage::kGbk, standin::CodePage::kUtf8}) {
    auto form = standin::DecodeForm(standin::ParseForm(body), page);
    for (const auto& [key, value] : form) standin::XmlEscape(key + value);
    standin::Reply reply;
    reply.body = body;
    reply.contentType = "text/xml; charset=x";
    standin::EncodeReply(reply, page);
    standin::DecodeText(reply.body, page);
  }
  return 0;
}
