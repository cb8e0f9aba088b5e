// Stored-procedure routines on the host form's procedure slots. Each acts only on slots 1 to 23
// and keeps its own errors to itself, except that a procedure that cannot run reports why.
#pragma once

#include <string>

void ProcSetName(int index, const std::string& name);
void ProcAddParameterName(int index, const std::string& name);
void ProcAddParameterValue(int index, const std::string& value, int parameterIndex);
void ProcAddParameterNameValue(int index, const std::string& name, const std::string& value);
// Runs the procedure afresh; raises the provider's error (a missing procedure, a lost
// connection), but not the one for a procedure that returns no rows.
void ProcExecute(int index);
