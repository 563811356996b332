#pragma once
// The process's .NET runtime (Mono, .NET 4 profile): started on first use and never shut down,
// since Mono cannot start twice in one process. Starting loads the plug-in interface assembly
// "NetModule" from the module's folder and resolves every reference to that assembly to this one
// copy. Every call attaches the calling thread to the runtime first. Any thread; the start runs
// once under a lock.

#include <string>

namespace platform::dotnet {

// Starts the runtime on the first call and attaches the calling thread: true when the runtime is
// usable. False, with the cause in cause (when given), when its class library is missing (Mono
// would end the process), the runtime cannot start or NetModule cannot be loaded; every later
// call gives the same answer.
bool UseRuntime(std::string* cause = nullptr);

// The cause when mscorlib of the 4.5 profile is not below the class library's root folder; empty
// when it is there.
std::string MissingClassLibrary(const std::string& rootFolder);

// The folder of the module's own assemblies: the folder of the module's file (no trailing "/").
std::string AssemblyFolder();

// Makes the native function the body of the managed method declared as an internal call, named
// "Namespace.Class::Method". Register before the assembly that declares the method runs it.
void AddInternalCall(const char* name, const void* function);

} // namespace platform::dotnet
