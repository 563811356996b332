#pragma once
// The binary interface of plug-in libraries, the header they include: the export "QEL_Identify"
// and the function descriptors it hands out, the exported functions' form, and the callback block
// handed to them: its size and interface version, the caller's working-data context (a copy owned
// by the block, whose reference count governs the block's life) and 14 callbacks into the system.
// Libraries are built outside the system: field order fixed, native widths, the exports with C
// names. A block is used on its caller's thread.

#include <cstddef>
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

// One function of a library, as its identify table describes it. The table and the texts belong
// to the library and stay valid while it is loaded.
struct DllFunctionDescriptor {
    void* reserved1;
    const char* name; // the function's name and the name of its export (blanks around ignored)
    const char* description; // a one-line help text, or null
    void* reserved2;
    std::uint32_t flags; // registration flags, or a condition-function kind (kDllConditionKinds)
};

// The condition-function kinds under kDllConditionKinds (0 under the mask: a public function).
inline constexpr std::uint32_t kDllConditionKinds = 0xF0000;
inline constexpr std::uint32_t kDllCondition0 = 0x10000; // without argument
inline constexpr std::uint32_t kDllCondition1 = 0x20000; // with one argument
inline constexpr std::uint32_t kDllCondition2 = 0x40000; // with two
inline constexpr std::uint32_t kDllCondition3 = 0x80000; // with three

// The export "QEL_Identify", called once per load with four outputs the system sets to null first:
// the table of descriptors (ended by a null pointer or a descriptor with a null name), a reserved
// output, and the title and information texts shown in dumps (may stay null).
using DllIdentify = void (*)(DllFunctionDescriptor*** table, void** reserved, const char** title,
                             const char** information);
inline constexpr char kDllIdentifyName[] = "QEL_Identify";

// An exported public function: the block, the argument already substituted (may be null) and the
// caller's text unchanged (may be null); its result is the function's. An exported condition
// function is called as the expression language calls its handlers (script/expr_eval_state.h).
using DllPublicFunction = int (*)(DllCallbackBlock* block, const char* argument, const char* text);

#if defined(__x86_64__)
static_assert(sizeof(DllFunctionDescriptor) == 40 && offsetof(DllFunctionDescriptor, name) == 8 &&
                  offsetof(DllFunctionDescriptor, flags) == 32,
              "the descriptor's layout is an interface");
static_assert(sizeof(DllFunctionDescriptor**) == 8 && sizeof(const char*) == 8,
              "the identify outputs are pointer-size");
#endif
