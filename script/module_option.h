#pragma once
// The installed version of a module of the product, as the installer records it in the registry:
// the subkeys of HKEY_LOCAL_MACHINE\SOFTWARE\Qel systems GmbH\<module>, each named by a version.
// Plain function; any thread (the registry locks for itself).

#include <string>

// "0" when the module's key cannot be opened (also when its path would exceed 259 characters);
// otherwise "1," followed by the name (trimmed, at most 17 characters) of the subkey with the
// highest version above 0.0.0, the earlier of equal ones, or "1," alone when there is none. A
// subkey name is read as up to three numbers separated by dots or commas; a part that does not
// start with a digit, and a missing part, counts as 0.
std::string getModuleOption(const char* module);
