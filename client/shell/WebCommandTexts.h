// Texts of the server pages' command addresses.
#pragma once

// A command address: this prefix (6 characters), then the command's XML text.
inline constexpr char kCommandUrlPrefix[] = "qnapp:";
static_assert(sizeof(kCommandUrlPrefix) - 1 == 6, "the command prefix has six characters");
// An address that is never a command.
inline constexpr char kBlankPageUrl[] = "about:blank";
// Stands for kCommandEscapeValue in a command address.
inline constexpr char kCommandEscape[] = "%20";
inline constexpr char kCommandEscapeValue[] = " ";
// The node whose text is the command's decimal code.
inline constexpr char kCommandCodePath[] = "//cmd/code";

#define WEB_CMD_CLOSE_PAGE 0
