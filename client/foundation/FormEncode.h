// Form encoding of one value of a key=value request body (UTF-8 bytes, RFC 3986 unreserved
// characters kept, every other byte as %XX), so a value cannot add or change a key.
#pragma once

#include <string>

std::string FormEncode(const std::string& value);
