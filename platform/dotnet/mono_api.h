#pragma once
// Inside the runtime layer only: Mono's embedding interface and the helpers the layer's files share
// (the runtime's domain, kept objects, string conversion). No other folder includes this header;
// they see the runtime through platform/dotnet's other headers.

#include "platform/dotnet/managed_object.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <string>

namespace platform::dotnet {

// The runtime's domain once UseRuntime gave true; null before.
MonoDomain* RuntimeDomain();

// A kept reference to the object (an empty one for null), and the object behind a kept reference.
ManagedObject Keep(MonoObject* object);
MonoObject* Target(const ManagedObject& object);

// Conversions of texts in code page 1252.
std::string AnsiOf(MonoString* text);
MonoString* NewMonoString(const std::string& text);

} // namespace platform::dotnet
