// Form encoding of one value of a key=value request body: the value is written in the server's
// code page (ServerCodePage.h), then RFC 3986 unreserved characters are kept and every other
// byte becomes %XX, so a value cannot add or change a key.
//
// A value holding a character the server's code page cannot carry is never sent as something
// else: its encoding is a mark (bytes that no encoded value holds) naming that character, and
// CRequestClient::Request refuses a body that carries one.
#pragma once

#include <string>

std::string FormEncode(const std::string& value);

// The value FormEncode made, back as UTF-8 text: %XX bytes read back in the server's code page.
// A refused value (the mark) and a cut %-escape give nothing of themselves.
std::string FormDecode(const std::string& encoded);

// True when body carries the mark of a refused value; *character (when given) is the first
// character that was refused.
bool FindRefusedValue(const std::string& body, std::string* character = nullptr);
