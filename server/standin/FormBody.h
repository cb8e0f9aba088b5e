// Form bodies (application/x-www-form-urlencoded) and XML text escaping.
#pragma once

#include <map>
#include <string>

namespace standin {

// key=value pieces joined by "&"; "+" is a space and %XX a byte. The first value of a key wins,
// so a value cannot be overridden by a second copy of its key.
std::map<std::string, std::string> ParseForm(const std::string& body);
std::string UrlDecode(const std::string& text);
std::string XmlEscape(const std::string& text);

}  // namespace standin
