// Texts that the client and the ticketing server must agree on. The stand-in server includes this
// header too, so the two sides cannot drift apart. No platform types here: both sides build it.
#pragma once

// The code pages the server may speak, by the names the client's settings and the stand-in
// server's command line use (compared without regard to case). Replies are read in it and request
// values are written in it; GBK is read as GB18030, its superset.
inline constexpr char kCodePageNameGbk[] = "GBK";
inline constexpr char kCodePageNameUtf8[] = "UTF-8";

// Name of the session cookie that the server sets at login and expects on every request.
inline constexpr char kSessionCookieName[] = "JSESSIONID";

// The server's success code (login result) and the status of a request that ran to its end.
inline constexpr char kStatusOk[] = "SUCCESS";

// Login request: a POST to the server base URL itself, its body made of these keys.
inline constexpr char kLoginUserKey[] = "user";
inline constexpr char kLoginPasswordKey[] = "password";
inline constexpr char kLoginMacKey[] = "mac";
inline constexpr char kLoginModeKey[] = "mode";
inline constexpr char kLoginKeyIdKey[] = "keyid";
inline constexpr char kLoginKeyCodeKey[] = "keycode";
inline constexpr char kLoginModeTyped[] = "typed";
inline constexpr char kLoginModeUsbKey[] = "usbkey";

// The pieces the login dialog joins (each value form-encoded in between):
// typed:   kUserField user kPasswordField password kTypedBodySuffix kMacField mac
// USB key: kKeyBodyPrefix id kKeyBodySeparator code kMacField mac kPasswordField password kKeyBodySuffix
inline constexpr char kUserField[] = "user=";
inline constexpr char kPasswordField[] = "&password=";
inline constexpr char kMacField[] = "&mac=";
inline constexpr char kTypedBodySuffix[] = "&mode=typed";
inline constexpr char kKeyBodyPrefix[] = "keyid=";
inline constexpr char kKeyBodySeparator[] = "&keycode=";
inline constexpr char kKeyBodySuffix[] = "&mode=usbkey";

namespace protocol_detail {
constexpr bool StartsWith(const char* text, const char* lead, const char** rest) {
  while (*lead) {
    if (*text++ != *lead++) return false;
  }
  *rest = text;
  return true;
}
// piece == lead + key + tail
constexpr bool Joins(const char* piece, const char* lead, const char* key, const char* tail) {
  const char* rest = piece;
  if (!StartsWith(rest, lead, &rest) || !StartsWith(rest, key, &rest) || !StartsWith(rest, tail, &rest)) return false;
  return *rest == '\0';
}
}  // namespace protocol_detail
static_assert(protocol_detail::Joins(kUserField, "", kLoginUserKey, "="));
static_assert(protocol_detail::Joins(kPasswordField, "&", kLoginPasswordKey, "="));
static_assert(protocol_detail::Joins(kMacField, "&", kLoginMacKey, "="));
static_assert(protocol_detail::Joins(kKeyBodyPrefix, "", kLoginKeyIdKey, "="));
static_assert(protocol_detail::Joins(kKeyBodySeparator, "&", kLoginKeyCodeKey, "="));

// Login reply: <reply><result/><operator/><office/><funclist><func/>...</funclist></reply>.
inline constexpr char kLoginReplyElement[] = "reply";
inline constexpr char kLoginResultElement[] = "result";
inline constexpr char kLoginUserElement[] = "operator";
inline constexpr char kLoginSiteElement[] = "office";
inline constexpr char kFunctionListElement[] = "funclist";
inline constexpr char kFunctionElement[] = "func";
// The same nodes as the client selects them.
inline constexpr char kLoginResultPath[] = "/reply/result";
inline constexpr char kLoginUserPath[] = "//operator";
inline constexpr char kLoginSitePath[] = "//office";
inline constexpr char kFunctionListPath[] = "//funclist";
// Attributes of the operator, office and function elements (kNameAttr also names a server in
// the client's server settings file).
inline constexpr char kNameAttr[] = "name";
inline constexpr char kIdAttr[] = "id";
inline constexpr char kParentIdAttr[] = "pid";
inline constexpr char kUrlAttr[] = "url";
inline constexpr char kUserAttr3[] = "role";
inline constexpr char kUserAttr4[] = "dept";
inline constexpr char kSiteAttr3[] = "city";
inline constexpr char kSiteAttr4[] = "type";

// The cookie text every request after the login sends: this, then the session cookie value.
inline constexpr char kSessionCookiePrefix[] = "JSESSIONID=";

// Self-update: the manifest request below the server base URL, and how a manifest entry's url
// is joined to that base. The stand-in server serves the files of its update folder below
// kUpdateDownloadPrefix; a file's signature is its url followed by kUpdateSignatureSuffix.
inline constexpr char kManifestRequestPath[] = "/update/getFileInfo.do";
// The manifest's detached signature, served beside it as every file's is.
inline constexpr char kManifestSignatureRequestPath[] = "/update/getFileInfo.do.sig";
inline constexpr char kUpdateUrlSeparator[] = "/";
inline constexpr char kUpdateDownloadPrefix[] = "download/";
inline constexpr char kUpdateSignatureSuffix[] = ".sig";
