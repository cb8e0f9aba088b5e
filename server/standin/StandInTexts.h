// Fixed texts of the stand-in ticketing server. Texts shared with the client are in
// client/foundation/ServerProtocol.h.
#pragma once

#include "ReplyTexts.h"

// Where the server's pages and requests live: the client's server base URL ends in it.
inline constexpr char kServerBasePath[] = "/boxoffice";
inline constexpr char kDatabaseFileName[] = "quintara.db";
inline constexpr char kDemoDataFileName[] = "demo-data.ini";
// Handlers write UTF-8 text and start XML with this declaration and HTML pages with this meta
// element; StandInServer turns both into those of the code page it speaks, with the text.
inline constexpr const char* kXmlDeclaration = kReplyPrologue;
inline constexpr char kHtmlCharsetMeta[] = "<meta charset=\"UTF-8\">";
// Content types without a charset: the server adds its own.
inline constexpr char kXmlContentType[] = "text/xml";
inline constexpr char kTextContentType[] = "text/plain";

// Login results other than success, shown by the client as they stand.
inline constexpr char kLoginBadCredentials[] = "用户名或密码错误";
inline constexpr char kLoginNoUser[] = "请输入用户名";
inline constexpr char kLoginNoPassword[] = "请输入密码";
inline constexpr char kLoginBadKey[] = "USB钥匙无效或未登记";
inline constexpr char kLoginDisabled[] = "该操作员已停用";
inline constexpr char kLoginBadMode[] = "登录方式无效";

// Password hashing: PBKDF2-HMAC-SHA256 with a random salt per operator.
inline constexpr int kPasswordIterations = 20000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kHashBytes = 32;
inline constexpr int kSessionIdBytes = 16;
