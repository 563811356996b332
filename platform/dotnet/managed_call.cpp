#include "platform/dotnet/managed_call.h"

#include "platform/dotnet/mono_api.h"
#include "platform/dotnet/runtime.h"
#include "platform/os/disk_path.h"

namespace platform::dotnet {

namespace {

// The value of an object's property, looked up along its class and the class's bases; null when
// there is none or its getter throws.
MonoObject* PropertyValue(MonoObject* object, const char* name) {
    for (MonoClass* klass = mono_object_get_class(object); klass != nullptr;
         klass = mono_class_get_parent(klass)) {
        if (MonoProperty* property = mono_class_get_property_from_name(klass, name)) {
            MonoObject* exception = nullptr;
            MonoObject* value = mono_property_get_value(property, object, nullptr, &exception);
            return exception == nullptr ? value : nullptr;
        }
    }
    return nullptr;
}

std::string ExceptionMessage(MonoObject* exception) {
    MonoObject* inner = PropertyValue(exception, "InnerException");
    MonoObject* message = PropertyValue(inner != nullptr ? inner : exception, "Message");
    return AnsiOf(reinterpret_cast<MonoString*>(message));
}

ManagedResult Failure(std::string message) {
    ManagedResult result;
    result.message = std::move(message);
    return result;
}

constexpr std::size_t kMaxArguments = 4;

// Runs the method with the arguments and sorts out what it gave. The argument values stay in
// arrays on this frame while the call runs: the collector scans the attached thread's stack, so
// the strings and objects made or looked up here are neither freed nor moved.
ManagedResult Run(MonoMethod* method, MonoObject* target,
                  std::initializer_list<ManagedArgument> arguments) {
    if (arguments.size() > kMaxArguments)
        return Failure("too many arguments");
    std::int64_t numbers[kMaxArguments] = {};
    void* values[kMaxArguments] = {};
    std::size_t count = 0;
    for (const ManagedArgument& argument : arguments) {
        if (const auto* number = std::get_if<std::int64_t>(&argument)) {
            numbers[count] = *number;
            values[count] = &numbers[count];
        } else if (const auto* text = std::get_if<const std::string*>(&argument)) {
            values[count] = NewMonoString(**text);
        } else {
            values[count] = Target(*std::get<const ManagedObject*>(argument));
        }
        ++count;
    }
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, target, values, &exception);
    ManagedResult result;
    if (exception != nullptr) {
        result.status = ManagedResult::Status::Threw;
        result.message = ExceptionMessage(exception);
        return result;
    }
    result.status = ManagedResult::Status::Returned;
    if (returned == nullptr)
        return result;
    MonoClass* klass = mono_object_get_class(returned);
    if (klass == mono_get_int32_class())
        result.number = *static_cast<std::int32_t*>(mono_object_unbox(returned));
    else if (klass == mono_get_string_class())
        result.text = AnsiOf(reinterpret_cast<MonoString*>(returned));
    else
        result.object = Keep(returned);
    return result;
}

} // namespace

ManagedAssembly LoadAssembly(const std::string& path, std::string& error) {
    if (!UseRuntime(&error))
        return ManagedAssembly();
    const std::string disk = platform::os::DiskPath(path.c_str());
    MonoAssembly* assembly =
        disk.empty() ? nullptr : mono_domain_assembly_open(RuntimeDomain(), disk.c_str());
    if (assembly == nullptr)
        error = "the assembly " + path + " cannot be loaded";
    return ManagedAssembly(assembly);
}

ManagedResult NewObject(const ManagedAssembly& assembly, const char* nameSpace,
                        const char* className, std::initializer_list<ManagedArgument> arguments) {
    std::string cause;
    if (!UseRuntime(&cause))
        return Failure(cause);
    if (assembly.IsNull())
        return Failure("no assembly");
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly.Get()));
    MonoClass* klass = mono_class_from_name(image, nameSpace, className);
    if (klass == nullptr)
        return Failure(std::string("no class ") + nameSpace + "." + className);
    MonoMethod* constructor =
        mono_class_get_method_from_name(klass, ".ctor", static_cast<int>(arguments.size()));
    if (constructor == nullptr)
        return Failure(std::string("no constructor of ") + className);
    MonoObject* object = mono_object_new(RuntimeDomain(), klass);
    if (object == nullptr)
        return Failure(std::string("no memory for ") + className);
    ManagedResult result = Run(constructor, object, arguments);
    if (result.status == ManagedResult::Status::Returned)
        result.object = Keep(object);
    return result;
}

ManagedResult Invoke(const ManagedObject& target, const char* method,
                     std::initializer_list<ManagedArgument> arguments) {
    std::string cause;
    if (!UseRuntime(&cause))
        return Failure(cause);
    MonoObject* object = Target(target);
    if (object == nullptr)
        return Failure("no object");
    MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(object), method,
                                                        static_cast<int>(arguments.size()));
    if (found == nullptr)
        return Failure(std::string("no method ") + method);
    return Run(found, object, arguments);
}

} // namespace platform::dotnet
