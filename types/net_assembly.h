#pragma once
// NetAssembly, a module's plug-in assembly: the bridge's CNetAssemblyWrapper object in the .NET
// runtime (assembly, exposed class, instance) and the calls of its operations, with their codes.
// Used on the module's session thread; each call attaches the thread to the runtime.

#include "platform/dotnet/managed_object.h"

#include <optional>
#include <string>

class CModuleNetBase;
class INetMethodSink;

class NetAssembly {
public:
    // Every operation's answer when the bridge itself could not be called.
    static constexpr int kBridgeFailed = -1;
    // CallFunction's result when the plug-in's method threw.
    static constexpr int kMethodThrew = 1001;

    // Makes the wrapper object and loads the assembly (Assembly.LoadFrom): 1 loaded; 1000 file not
    // found; 1001 file cannot be loaded; 1002 any other failure.
    int LoadNetAssembly(const std::string& path);
    // The exposed class and its instance: 1; -1 when the walk over the types failed; 1000 a
    // type-load failure; 1001 any other, no exposed class among them.
    int CreateInstance();
    // Hands a callback object over the state to the instance's method SetModuleBase: 1; 1000
    // without that method; 1001 any other failure.
    int SetNetModuleBase(const CModuleNetBase& moduleBase);
    // Reports the exposed methods to the sink: 1; 1000, 1001, 1002 after an exception.
    int ListMethods(INetMethodSink& sink);
    // The instance's method of that name with the argument: its result; 1001 with the plug-in's
    // exception message in exception when it threw.
    int CallFunction(const char* name, const char* argument, std::optional<std::string>& exception);
    // The assembly's file (Assembly.Location); empty before it loaded.
    const std::string& GetLocation() const { return m_location; }

private:
    // The operation's Int32 answer, or kBridgeFailed.
    int Ask(const char* operation);

    platform::dotnet::ManagedObject m_wrapper;
    std::string m_location;
};
