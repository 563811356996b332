#pragma once
// Calls into the .NET runtime by name: loading an assembly, making an object of one of its classes
// and invoking an object's method, with integers, texts (code page 1252) and kept objects as
// arguments. A managed exception comes back as the message of its inner exception (the one a
// method invoked through reflection threw), else its own. Each call starts the runtime when needed
// and attaches the calling thread; any thread.

#include "platform/dotnet/managed_object.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

namespace platform::dotnet {

// An assembly loaded into the runtime; assemblies are never unloaded. Null when none.
class ManagedAssembly {
public:
    ManagedAssembly() = default;
    explicit ManagedAssembly(void* assembly) : m_assembly(assembly) {}
    bool IsNull() const { return m_assembly == nullptr; }
    void* Get() const { return m_assembly; }

private:
    void* m_assembly = nullptr;
};

// One argument: a 64-bit integer (Int64 parameter), a text (String) or a kept object (null when
// empty). The argument refers to the text or object; it must outlive the call.
using ManagedArgument = std::variant<std::int64_t, const std::string*, const ManagedObject*>;

struct ManagedResult {
    enum class Status {
        Returned, // the method returned (void or a value)
        Threw,    // the method threw: message holds the exception's message
        Failed,   // no runtime, no such class or method: message says what failed
    };
    Status status = Status::Failed;
    std::string message;
    std::int32_t number = 0; // an Int32 result
    std::string text;        // a String result
    ManagedObject object;    // a result of any other type, or the new object of NewObject
};

// The assembly of that file, or null with the reason in error.
ManagedAssembly LoadAssembly(const std::string& path, std::string& error);
// A new object of the class made with the constructor taking that many arguments.
ManagedResult NewObject(const ManagedAssembly& assembly, const char* nameSpace,
                        const char* className, std::initializer_list<ManagedArgument> arguments);
// Invokes the object's method of that name declared by its class with that many parameters.
ManagedResult Invoke(const ManagedObject& target, const char* method,
                     std::initializer_list<ManagedArgument> arguments);

} // namespace platform::dotnet
