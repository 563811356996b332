#pragma once
// Texts between the system's code page 1252 and the runtime's UTF-16 strings, for the internal
// calls that managed code makes into the system: they receive strings and string arrays and
// return strings in the runtime's own form. A character without a 1252 form becomes "?". Used on
// a thread that the runtime runs managed code on.

#include <string>
#include <vector>

namespace platform::dotnet {

// A System.String and a one-dimensional array of them as an internal call receives them (opaque).
struct ManagedString;
struct ManagedArray;

// The string's text; a null string gives the empty text.
std::string TextOf(const ManagedString* text);
// The texts of a string array (null items as empty texts); none for a null array.
std::vector<std::string> TextsOf(const ManagedArray* texts);
// A new runtime string holding the text, for an internal call to return.
ManagedString* NewManagedString(const std::string& text);

} // namespace platform::dotnet
