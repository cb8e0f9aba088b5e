// Fixed texts of the XML document classes.
#pragma once

// The server's exception text that can stand in front of, inside or behind a reply's XML; one
// occurrence is cut out before the text is parsed.
inline constexpr const char kServerExceptionText[] = "致命的异常: class java.lang.IllegalStateException";
