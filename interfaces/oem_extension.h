#pragma once
// The entry points of the optional OEM extension module, a shared library "OEMVANTREL.so" beside
// the client program that adds relationship rules: exported by name with C linkage, narrow texts
// that stay the module's. The session's role calls them on the login's thread.

#include <cstdint>

extern "C" {

// Identifies the module: *reply (preset to null) is pointed at its identification reply, plain or
// in the password cipher's text form; *word is preset to 0 and not read afterwards.
using OemIdFunction = void (*)(std::int32_t* word, const char** reply);
// Delivers the rule of that index (0, 1, 2, ...) in *rule as one text of three words: the
// relationship id, the first and the second entity type. 0 when a rule was delivered.
using OemRelationshipFunction = std::int32_t (*)(std::int32_t index, const char** rule);
}

inline constexpr const char* kOemIdName = "OEM_id";
inline constexpr const char* kOemRelationshipName = "OEM_RelationShip";
