// The C runtime's low-level file calls over Windows paths.
#pragma once

// mode: 0 exists, 2 writable, 4 readable, 6 both. 0 when allowed, -1 otherwise (errno set).
int _access(const char* path, int mode);
