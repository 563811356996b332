#include "platform/dotnet/runtime.h"

#include "platform/dotnet/mono_api.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/own_module.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace platform::dotnet {

namespace {

constexpr char kRuntimeVersion[] = "v4.0.30319";
constexpr char kInterfaceAssembly[] = "NetModule";

struct Runtime {
    std::once_flag started;
    bool ready = false;
    std::string cause;
    MonoDomain* domain = nullptr;
    MonoAssembly* interfaceAssembly = nullptr;
};

// Made once and never destroyed: the runtime lives until the process ends.
Runtime& TheRuntime() {
    static Runtime* runtime = new Runtime;
    return *runtime;
}

thread_local bool t_attached = false;

bool IsFile(const std::string& path) {
    struct stat status {};
    return platform::os::FileStat(path.c_str(), status) == 0 && S_ISREG(status.st_mode);
}

// Every reference to the interface assembly, from any folder, resolves to the copy loaded at the
// start, so that the attributes a plug-in carries are the types the bridge looks for.
MonoAssembly* PreloadInterfaceAssembly(MonoAssemblyName* name, char**, void* loaded) {
    const char* simpleName = mono_assembly_name_get_name(name);
    if (simpleName != nullptr && std::strcmp(simpleName, kInterfaceAssembly) == 0)
        return static_cast<MonoAssembly*>(loaded);
    return nullptr;
}

void Start(Runtime& runtime) {
    mono_set_dirs(nullptr, nullptr);
    const char* root = mono_assembly_getrootdir();
    runtime.cause = MissingClassLibrary(root != nullptr ? root : "");
    if (!runtime.cause.empty())
        return;
    const std::string interfacePath = AssemblyFolder() + "/" + kInterfaceAssembly + ".dll";
    if (!IsFile(interfacePath)) {
        runtime.cause = "the plug-in interface assembly " + interfacePath + " is missing";
        return;
    }
    // The collector stops attached threads with signals wherever they are. The runtime's default
    // asks them to stop, which threads running the system's own code (or the thread that started
    // the runtime, once it ended) never answer: a collection would wait for ever.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    // Faults outside managed code reach the handlers that were there before the runtime.
    mono_set_signal_chaining(1);
    mono_set_crash_chaining(1);
    mono_config_parse(nullptr);
    runtime.domain = mono_jit_init_version("vantrel", kRuntimeVersion);
    if (runtime.domain == nullptr) {
        runtime.cause = "the Mono runtime cannot start";
        return;
    }
    t_attached = true;
    runtime.interfaceAssembly = mono_domain_assembly_open(
        runtime.domain, platform::os::DiskPath(interfacePath.c_str()).c_str());
    if (runtime.interfaceAssembly == nullptr) {
        runtime.cause = "the plug-in interface assembly " + interfacePath + " cannot be loaded";
        return;
    }
    mono_install_assembly_preload_hook(PreloadInterfaceAssembly, runtime.interfaceAssembly);
    runtime.ready = true;
}

} // namespace

bool UseRuntime(std::string* cause) {
    Runtime& runtime = TheRuntime();
    std::call_once(runtime.started, [&runtime] { Start(runtime); });
    if (!runtime.ready) {
        if (cause != nullptr)
            *cause = runtime.cause;
        return false;
    }
    if (!t_attached) {
        mono_thread_attach(runtime.domain);
        t_attached = true;
    }
    return true;
}

std::string MissingClassLibrary(const std::string& rootFolder) {
    const std::string corlib = rootFolder + "/mono/4.5/mscorlib.dll";
    if (IsFile(corlib))
        return std::string();
    return "the Mono class library " + corlib + " is missing";
}

std::string AssemblyFolder() {
    const std::string module = platform::os::OwnModuleFile();
    const std::size_t slash = module.rfind('/');
    return slash == std::string::npos ? std::string(".") : module.substr(0, slash);
}

void AddInternalCall(const char* name, const void* function) {
    mono_add_internal_call(name, function);
}

MonoDomain* RuntimeDomain() {
    Runtime& runtime = TheRuntime();
    return runtime.ready ? runtime.domain : nullptr;
}

} // namespace platform::dotnet
