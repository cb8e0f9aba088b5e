// The code page the ticketing server speaks. Every reply the request engine hands over is turned
// from it into the program's UTF-8, and every request value is turned into it before it is
// form-encoded (FormEncode), so no window converts anything itself.
#pragma once

#include <string>

enum class ServerCodePage { kGbk, kUtf8 };

// Process-wide; read from the server settings at start-up (GBK unless they say otherwise).
void SetServerCodePage(ServerCodePage page);
ServerCodePage CurrentServerCodePage();

// kCodePageNameGbk or kCodePageNameUtf8 without regard to case; false for any other name.
bool ServerCodePageFromName(const std::string& name, ServerCodePage* page);
const char* ServerCodePageName(ServerCodePage page);

// The server's bytes as UTF-8 text. A byte sequence that does not convert becomes U+FFFD;
// *replaced (when given) counts them.
std::string ServerBytesToText(const std::string& bytes, ServerCodePage page, size_t* replaced = nullptr);

// The text in the server's code page. False when a character cannot be written in it: *refused
// then holds the first such character (UTF-8) and *bytes is left as it was.
bool TextToServerBytes(const std::string& text, ServerCodePage page, std::string* bytes, std::string* refused);

// "U+1F600": how a message names a character the operator may not be able to see.
std::string CodePointName(const std::string& character);
