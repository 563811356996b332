#pragma once
// The callback block handed to functions of plug-in libraries: its size and interface version,
// the caller's working-data context (a copy owned by the block, whose reference count governs the
// block's life) and 14 callbacks into the system. A binary interface with libraries built outside
// the system: field order fixed, native widths. A block is used on its caller's thread.

#include <cstdint>

struct VTL_DB_WD;

struct DllCallbackBlock {
    std::int32_t size;    // sizeof(DllCallbackBlock), or sizeof(EvalState) for an evaluation state
    std::int32_t version; // kDllCallbackVersion
    VTL_DB_WD* context;   // null when the caller had none
    // Every callback receives the block's context first and checks its tag itself.
    int (*callFunction)(void* context, const char* name, const char* argument, const char* text);
    int (*reserved2)(void* context, void* a, void* b);
    int (*reserved3)(void* context, void* a);
    int (*reserved4)(void* context, void* a);
    int (*log)(void* context, const char* text1, const char* text2);
    int (*ask)(void* context, const char* label1, const char* label2, const char* label3,
               const char* question);
    int (*expandReference)(void* context, char* out, const char* text);
    int (*setVariable)(void* context, const char* statement);
    int (*messageText)(void* context, const char* id, char* buffer, int size);
    char* (*substitute)(void* context, const char* text);
    int (*freeText)(void* context, char* text);
    int (*referenceCount)(void* context, int operation);
    int (*reserved13)(void* context, void* a);
    int (*reserved14)(void* context, void* a);
};

inline constexpr std::int32_t kDllCallbackVersion = 421;
inline constexpr std::int32_t kDllCallbackBlockSize = sizeof(DllCallbackBlock);
#if defined(__x86_64__)
static_assert(kDllCallbackBlockSize == 128, "the block's layout is an interface");
#endif
