/*
 * Joins native code and the managed bridge assembly in both directions. NetBridgeReady registers
 * the internal calls and loads the assembly once per process, and NetBridgeAssembly then gives
 * access to it. In the other direction, AddMethod passes reported methods to the sink that a
 * NetMethodSinkScope has set for the thread, while Substitute and CallFunction find their module's
 * state by number.
 */
#include "types/net_bridge.h"

#include "base/error_log.h"
#include "platform/dotnet/managed_text.h"
#include "platform/dotnet/runtime.h"
#include "types/module_net_base.h"

#include <cstdint>
#include <mutex>

using platform::dotnet::ManagedArray;
using platform::dotnet::ManagedString;
using platform::dotnet::TextOf;

namespace {

constexpr char kBridgeAssembly[] = "VtlNetBridge.dll";

// Load fills these fields inside call_once, and NetBridgeReady passes that call_once before
// reading them, so they need no lock.
struct Bridge {
    std::once_flag loaded;
    bool ready = false;
    std::string cause;
    platform::dotnet::ManagedAssembly assembly;
};

// Made once and never destroyed, as the runtime that holds the assembly.
Bridge& TheBridge() {
    static Bridge* bridge = new Bridge;
    return *bridge;
}

// One sink per thread keeps listings on different threads apart. It is null outside a scope, and
// AddMethod then drops the report.
thread_local INetMethodSink* t_methodSink = nullptr;

// The internal calls run on managed frames: nothing may be thrown through them.

void Log(std::int32_t code, const ManagedString* text) {
    try {
        // The text goes through "%s" so that percent signs in it are not taken as formats.
        errplog(code, "%s", TextOf(text).c_str());
    } catch (...) {
    }
}

void AddMethod(const ManagedString* name, const ManagedString* desc, std::int32_t callable,
               const ManagedArray* conditions, const ManagedString* rights,
               const ManagedString* defaultArgument) {
    if (t_methodSink == nullptr)
        return;
    try {
        NetMethod method;
        method.name = TextOf(name);
        method.desc = TextOf(desc);
        method.callable = callable != 0;
        method.conditions = platform::dotnet::TextsOf(conditions);
        method.rights = TextOf(rights);
        method.defaultArgument = TextOf(defaultArgument);
        t_methodSink->AddMethod(method);
    } catch (...) {
    }
}

// Null means no call in progress on this thread or a failed expansion; a text that expands to
// nothing gives an empty string instead.
ManagedString* Substitute(std::int64_t moduleBase, const ManagedString* text) {
    try {
        CModuleNetBase* state = CModuleNetBase::CallInProgress(moduleBase);
        std::string expanded;
        if (state == nullptr || state->Substitute(TextOf(text).c_str(), expanded) != 0)
            return nullptr;
        return platform::dotnet::NewManagedString(expanded);
    } catch (...) {
        return nullptr;
    }
}

std::int32_t CallFunction(std::int64_t moduleBase, const ManagedString* name,
                          const ManagedString* argument) {
    try {
        CModuleNetBase* state = CModuleNetBase::CallInProgress(moduleBase);
        if (state == nullptr)
            return -1;
        return state->CallFunction(TextOf(name).c_str(), TextOf(argument).c_str());
    } catch (...) {
        return -1;
    }
}

void Load(Bridge& bridge) {
    // Returning here still completes the call_once, so the failure and its cause stay for the rest
    // of the process.
    if (!platform::dotnet::UseRuntime(&bridge.cause))
        return;
    // The casts drop type checking, so names and parameters must match the managed declarations
    // exactly. Registration comes before the load, so the calls are in place before bridge code
    // runs.
    platform::dotnet::AddInternalCall("VtlNetBridge.NativeCalls::Log",
                                      reinterpret_cast<const void*>(&Log));
    platform::dotnet::AddInternalCall("VtlNetBridge.NativeCalls::AddMethod",
                                      reinterpret_cast<const void*>(&AddMethod));
    platform::dotnet::AddInternalCall("VtlNetBridge.NativeCalls::Substitute",
                                      reinterpret_cast<const void*>(&Substitute));
    platform::dotnet::AddInternalCall("VtlNetBridge.NativeCalls::CallFunction",
                                      reinterpret_cast<const void*>(&CallFunction));
    bridge.assembly = platform::dotnet::LoadAssembly(
        platform::dotnet::AssemblyFolder() + "/" + kBridgeAssembly, bridge.cause);
    bridge.ready = !bridge.assembly.IsNull();
}

} // namespace

bool NetBridgeReady(std::string& cause) {
    Bridge& bridge = TheBridge();
    // Threads that arrive during the first load wait here until it has ended.
    std::call_once(bridge.loaded, [&bridge] { Load(bridge); });
    if (!bridge.ready) {
        cause = bridge.cause;
        return false;
    }
    return platform::dotnet::UseRuntime(&cause);
}

// Holds a loaded assembly only after NetBridgeReady has returned true.
const platform::dotnet::ManagedAssembly& NetBridgeAssembly() {
    return TheBridge().assembly;
}

// The earlier sink is kept so that nested scopes restore it. A scope must end on the thread that
// made it, as the sink is per thread.
NetMethodSinkScope::NetMethodSinkScope(INetMethodSink& sink) : m_previous(t_methodSink) {
    t_methodSink = &sink;
}

NetMethodSinkScope::~NetMethodSinkScope() {
    t_methodSink = m_previous;
}
