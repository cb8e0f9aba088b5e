// Puts the server's host into the browser's trusted zone, so that its pages may run the
// controls they host.
#pragma once

#include <string>

// Registry failures are silent; always 0.
int AddServerToTrustedZone(const char* url);
// 1 for a decimal number (one leading "-", digits, at most one point), else 0.
int IsDecimalNumber(const char* text);

// The host of a URL: after the scheme's "//", up to a port or a path. An IPv6 literal keeps
// its brackets.
std::string HostOfUrl(const std::string& url);
