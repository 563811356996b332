#pragma once
// The bridge between the .NET modules and the runtime: the bridge assembly "VtlNetBridge" beside
// the module (its classes CNetAssemblyWrapper and CModuleNetBaseWrapper run in the runtime),
// loaded once per process after its internal calls are registered, and the receiver of the
// exposed methods the bridge reports while a function list is built. Any thread; the set-up runs
// once under a lock.

#include "platform/dotnet/managed_call.h"

#include <string>
#include <vector>

// One exposed method as the bridge reports it.
struct NetMethod {
    std::string name;
    std::string desc;                    // the Desc of its QXPMethodAttribute
    bool callable = false;               // it returns Int32 and takes exactly one String
    std::vector<std::string> conditions; // the cond texts of its QXPMethodCondAttribute
    std::string rights;                  // the right letters of that attribute
    std::string defaultArgument;         // the arg of its QXPMethodDefArgAttribute
};

class INetMethodSink {
public:
    virtual void AddMethod(const NetMethod& method) = 0;

protected:
    ~INetMethodSink() = default;
};

// True when .NET modules can load on the calling thread (attached): the runtime runs and the
// bridge assembly is loaded. False with the cause, the same on every call.
bool NetBridgeReady(std::string& cause);
// The bridge assembly; null until NetBridgeReady gave true.
const platform::dotnet::ManagedAssembly& NetBridgeAssembly();

// While it lives, the methods the bridge reports on this thread go to the sink.
class NetMethodSinkScope {
public:
    explicit NetMethodSinkScope(INetMethodSink& sink);
    ~NetMethodSinkScope();
    NetMethodSinkScope(const NetMethodSinkScope&) = delete;
    NetMethodSinkScope& operator=(const NetMethodSinkScope&) = delete;

private:
    INetMethodSink* m_previous;
};
