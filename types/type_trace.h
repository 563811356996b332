#pragma once
// The module trace line that the type containers write before they search or call: the action
// ("CallFunction in ", "FindFunction in ", "BuildMenu in ") with the type's name, and the function
// or menu name, through the session's object model. Nothing without a session or object model.

class CModuleContainer;
struct ISession;

inline constexpr int kTraceCallFunction = 0x12;
inline constexpr int kTraceFindFunction = 0x22;
inline constexpr int kTraceBuildMenu = 0x42;

void TraceTypeCall(ISession* session, int code, const CModuleContainer& container,
                   const char* name);
