// Run-time library subset: the exception classes the components raise and the text helpers
// the control's code uses. Components report failures by raising these; the control catches them.
#pragma once

#include <exception>
#include <string>

namespace vcl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Errors reported by the data provider (the database or its driver).
class EADOError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

class EListError : public Exception {
 public:
  using Exception::Exception;
};

// Removes leading and trailing blanks and control characters (every byte up to the space).
std::string Trim(const std::string& text);
std::string IntToStr(long long value);
// Upper case of the ASCII letters only; other bytes (UTF-8 text) stay as they are.
std::string UpperCase(const std::string& text);
bool SameText(const std::string& a, const std::string& b);
// The path is a Windows path, mapped by the layer's path mapper.
bool FileExists(const std::string& path);

}  // namespace vcl

namespace vcl {
// UTF-8 text to UTF-16 and back (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text, size_t length);
}  // namespace vcl

namespace vcl {
// Raised when a command that should give rows gave none.
class ENoResultSet : public EADOError {
 public:
  using EADOError::EADOError;
};
}  // namespace vcl
