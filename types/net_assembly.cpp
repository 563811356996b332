/*
 * Drives a plug-in assembly through a wrapper object in the .NET runtime, invoking its methods by
 * name and turning each outcome into a number. LoadNetAssembly has to come first, since it makes
 * the wrapper that the other operations use. CreateInstance, the callback object and the listing
 * of methods follow in that order in CModuleNet::Create.
 */
#include "types/net_assembly.h"

#include "platform/dotnet/managed_call.h"
#include "types/module_net_base.h"
#include "types/net_bridge.h"

using platform::dotnet::ManagedResult;

namespace {

constexpr char kBridgeNamespace[] = "VtlNetBridge";

// The number is read only after a normal return; every other status becomes -1.
int NumberOf(const ManagedResult& result) {
    return result.status == ManagedResult::Status::Returned ? result.number
                                                            : NetAssembly::kBridgeFailed;
}

} // namespace

int NetAssembly::LoadNetAssembly(const std::string& path) {
    ManagedResult made = platform::dotnet::NewObject(NetBridgeAssembly(), kBridgeNamespace,
                                                     "CNetAssemblyWrapper", {});
    if (made.status != ManagedResult::Status::Returned)
        return kBridgeFailed;
    m_wrapper = std::move(made.object);
    const int result = NumberOf(platform::dotnet::Invoke(m_wrapper, "LoadNetAssembly", {&path}));
    // The location is asked for only after a successful load, so a failed one does not change it.
    if (result == 1)
        m_location = platform::dotnet::Invoke(m_wrapper, "GetLocation", {}).text;
    return result;
}

int NetAssembly::CreateInstance() {
    return Ask("CreateInstance");
}

int NetAssembly::SetNetModuleBase(const CModuleNetBase& moduleBase) {
    ManagedResult callback =
        platform::dotnet::NewObject(NetBridgeAssembly(), kBridgeNamespace, "CModuleNetBaseWrapper",
                                    {std::int64_t{moduleBase.GetNumber()}});
    if (callback.status != ManagedResult::Status::Returned)
        return kBridgeFailed;
    return NumberOf(platform::dotnet::Invoke(m_wrapper, "SetNetModuleBase", {&callback.object}));
}

int NetAssembly::ListMethods(INetMethodSink& sink) {
    // The bridge reports methods during the Ask call, so the scope must stay alive until that has
    // returned.
    NetMethodSinkScope scope(sink);
    return Ask("ListMethods");
}

int NetAssembly::CallFunction(const char* name, const char* argument,
                              std::optional<std::string>& exception) {
    const std::string method = name != nullptr ? name : "";
    const std::string text = argument != nullptr ? argument : "";
    ManagedResult result = platform::dotnet::Invoke(m_wrapper, "CallFunction", {&method, &text});
    // A method may itself return 1001; only the filled exception text tells that it threw.
    if (result.status == ManagedResult::Status::Threw) {
        exception = std::move(result.message);
        return kMethodThrew;
    }
    return NumberOf(result);
}

int NetAssembly::Ask(const char* operation) {
    return NumberOf(platform::dotnet::Invoke(m_wrapper, operation, {}));
}
