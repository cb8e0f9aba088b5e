// The update manifest and the file downloads of the self-update, served from an update folder:
// <folder>/FileInfo.xml is the manifest (its signature <folder>/FileInfo.xml.sig, written by
// quintara-sign manifest), <folder>/<path> the file whose url is kUpdateDownloadPrefix + <path>
// (its signature beside it as <path>.sig). Every reply is signed bytes, sent as they are.
#pragma once

#include <string>

#include "StandInServer.h"

namespace standin {

// Adds the three handlers; call before Start. A missing manifest is answered with 404 and an
// empty body, which the client takes as "no update"; a missing signature the same way.
void AddUpdateService(StandInServer& server, const std::string& updateFolder);

// The file below folder that a download path names, or empty when it names none (a "..", an
// absolute path, a folder, or a link that leads outside).
std::string ResolveDownload(const std::string& folder, const std::string& relative);

}  // namespace standin
