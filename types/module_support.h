#pragma once
// What the function modules share: the module's name read from its component and substituted
// through the session, the length of a function's name as the loaders take it, and the object
// model's trace of a module's operation with its codes.

#include <string>

struct ISession;
struct IConfigurationComponent;

// The component's own "ModuleName", with the session's substitution functions expanded (as it
// stands without a session): false when the attribute cannot be read.
bool ReadModuleName(IConfigurationComponent* component, ISession* session, std::string& name);
// The length of a function's name: 0 for none.
int FunctionNameLength(const char* name);

// The trace codes of a module's function calls (start, success, failure) and searches.
inline constexpr int kTraceModuleCall = 0x112;
inline constexpr int kTraceModuleCallSucceeded = 0x212;
inline constexpr int kTraceModuleCallFailed = 0x211;
inline constexpr int kTraceModuleFind = 0x22;

// Traces what (followed by the module's name) with the function's name through the session's
// object model; nothing without one.
void TraceModule(ISession* session, int code, const char* what, const std::string& module,
                 const char* name);
