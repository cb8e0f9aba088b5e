// The launcher's steps: apply a pending update from temp\, install the settings files and the
// grid library into the system folder, register the sibling controls.
#pragma once

#include <list>
#include <string>

#include "FileInfo.h"
#include "PorticonTexts.h"
#include "afxstr.h"

// The folder of the running program with a trailing backslash.
CString GetModuleDir();

// Appends the pending entries that are new or newer than the installed ones, in path order.
void CompareManifests(std::list<ManifestRecord>* list, const std::string& installedPath,
                      const std::string& pendingPath);

// Copies every file below source over target, creating folders. A file named by an entry of
// updateList must have that entry's size; every file but the pending manifest and the
// signatures themselves must carry the publisher's signature, and one whose name makes it a
// program, library or control must be a program of this machine. False at the first failure,
// also inside a subfolder.
bool CopyTree(const CString& target, const CString& source, const std::list<ManifestRecord>& updateList);

// Removes a folder (given with its trailing backslash) with everything in it.
void DeleteTree(const CString& folder);

// Copies the settings files (only when absent) and the grid library (always) into the system
// folder, then registers the five controls.
void RegisterControls(const CString& dir);

// Registers path when win.ini has no mark for it or force is set; the mark is written once the
// registration has succeeded. A registration that fails, or cannot even run, is logged and
// removes the mark.
bool RegisterOnce(const char* section, const char* key, const CString& path, bool force);

// Runs the system folder's regsvr32 silently on path and waits for it, at most timeLimitMs.
// True when it registered the file.
bool RunRegsvr32(const CString& path, DWORD timeLimitMs = kRegistrationTimeLimitMs);

// The outcome of applying temp\ at start.
enum class UpdateOutcome { kNothingPending, kApplied, kFailed, kDiscarded };

// Steps 3 to 6 of the launcher's start: with a pending manifest, back up the installed one,
// copy temp\ over the program folder, and either delete temp\ or restore the manifest. A
// pending update that has failed kUpdateFailureLimit starts in a row is discarded (the pending
// folder removed, the installed manifest kept, a log line), so that the client starts and
// downloads afresh. The controls are registered unless the update failed.
UpdateOutcome ApplyPendingUpdate(const CString& dir, std::list<ManifestRecord>* updateList);
