#pragma once
// Test support of the OEM extension module: the test modules built beside the test programs
// (tests/support/oem_test_module.cpp), copied into a folder as "OEMVANTREL.so", where a session
// whose VTLEXE names that folder, or a client program copied there, finds it.

#include <string>

namespace testsupport {

enum class OemModule {
    kWithId,    // both entry points
    kWithoutId, // no OEM_id
};

// Copies the module into the folder (made when missing) as "OEMVANTREL.so": its absolute path.
std::string PlaceOemModule(const std::string& folder, OemModule module = OemModule::kWithId);

} // namespace testsupport
