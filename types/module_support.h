#pragma once
// What the function modules share: the module's name read from its component and substituted
// through the session, and the object model's trace of a module's operation.

#include <string>

class CVANTRELUser;
struct IConfigurationComponent;

// The component's own "ModuleName", with the session's substitution functions expanded (as it
// stands without a session): false when the attribute cannot be read.
bool ReadModuleName(IConfigurationComponent* component, CVANTRELUser* session, std::string& name);
// Traces what (followed by the module's name) with the function's name through the session's
// object model; nothing without one.
void TraceModule(CVANTRELUser* session, int code, const char* what, const std::string& module,
                 const char* name);
