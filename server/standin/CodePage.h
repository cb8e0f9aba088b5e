// The code page the stand-in server speaks on the wire. Handlers work in UTF-8; StandInServer
// converts their replies into the code page and the request's form values out of it.
#pragma once

#include <string>

namespace standin {

enum class CodePage { kGbk, kUtf8 };

// kCodePageNameGbk or kCodePageNameUtf8, without regard to case.
bool CodePageFromName(const std::string& name, CodePage* page);
// The name a Content-Type charset or an HTML meta element gives.
const char* CharsetName(CodePage page);

// UTF-8 text in the code page; a character it cannot hold becomes "?".
std::string EncodeText(const std::string& utf8, CodePage page);
// The code page's bytes as UTF-8 (GBK read as GB18030); what does not convert becomes U+FFFD.
std::string DecodeText(const std::string& bytes, CodePage page);

}  // namespace standin
