#pragma once
// Test support of the .NET module tests: the tests' plug-in assemblies beside the test program,
// and the reason the runtime's cases do not run in a sanitizer build.

#include "support/disk_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace nettest {

// The assembly <name>.dll of the tests' assemblies folder (a subfolder of it when name has one),
// as the system names it.
inline std::string AssemblyPath(const std::string& name) {
    return testsupport::SystemNameOf(testsupport::ProgramFolder() / "assemblies" / (name + ".dll"));
}

} // namespace nettest
