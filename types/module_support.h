#pragma once
// What the function modules share: the module's name read from its component and substituted
// through the session, the length of a function's name as the loaders take it, the caller's
// context taken over by a copy of the module's own, and the object model's trace of a module's
// operation with its codes.

#include <string>

struct ISession;
struct IConfigurationComponent;
struct VTL_DB_WD;

// The component's own "ModuleName", with the session's substitution functions expanded (as it
// stands without a session): false when the attribute cannot be read.
bool ReadModuleName(IConfigurationComponent* component, ISession* session, std::string& name);
// The length of a function's name: 0 for none.
int FunctionNameLength(const char* name);
// Gives the copy of a module's context the caller's active element, folder, record buffer, root
// entity, selection, view and base application (and its session when asked); nothing for a null
// or untagged caller.
void TakeOverCallerContext(VTL_DB_WD& copy, VTL_DB_WD* caller, bool withSession);

// The trace codes of a module's function calls (start, success, failure) and searches.
inline constexpr int kTraceModuleCall = 0x112;
inline constexpr int kTraceModuleCallSucceeded = 0x212;
inline constexpr int kTraceModuleCallFailed = 0x211;
inline constexpr int kTraceModuleFind = 0x22;

// Traces what (followed by the module's name) with the function's name through the session's
// object model; nothing without one.
void TraceModule(ISession* session, int code, const char* what, const std::string& module,
                 const char* name);
