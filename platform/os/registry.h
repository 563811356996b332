#pragma once
// The registry in the Windows shape: a tree of keys with typed values under HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept in one file (the path the environment variable
// VANTREL_REGISTRY names, else ~/.vantrel/registry). Key and value names compare without regard
// to ASCII case; "\" separates the keys of a path; subkeys enumerate in the order they were made.
// Every call works on the file as it is now: writers take the file's own lock (file_lock.h; a name
// that is a symbolic link stands for the file it leads to, so writers through several names wait
// for each other) and replace the file by an atomic rename, which readers see whole; so several
// processes, of several users too, may share it. A registry that is no plain file is refused.
// Any thread; the open keys and the cached tree are guarded by one process-wide mutex.

#include "platform/com/win_types.h"

#include <cstdint>
#include <functional>
#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
struct SECURITY_ATTRIBUTES;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

inline HKEY const HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000000u)));
inline HKEY const HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000001u)));
inline HKEY const HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000002u)));

// Access rights of an opened key: reading values and subkeys needs KEY_QUERY_VALUE and
// KEY_ENUMERATE_SUB_KEYS, writing values KEY_SET_VALUE, making subkeys KEY_CREATE_SUB_KEY.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// Registry views of RegOpenKeyExA. This module is a 32-bit program of a 64-bit system: the 64-bit
// view (and no flag) reads the tree as stored; the 32-bit view reads the keys below
// HKEY_LOCAL_MACHINE\SOFTWARE from HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node, where installers of
// 32-bit programs put them.
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// Dispositions of RegCreateKeyExA.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results.
constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
constexpr LSTATUS ERROR_REGISTRY_CORRUPT = 1015;
constexpr LSTATUS ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Opens an existing key (a null or empty subKey: the key itself again); ERROR_FILE_NOT_FOUND when
// it does not exist. KEY_WOW64_32KEY in desired opens it in the 32-bit view. The new handle is
// closed with RegCloseKey.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Opens the key, making it and every missing key above it first (which needs KEY_CREATE_SUB_KEY
// on key). The class, options and security are not kept. disposition (optional) tells which.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                        DWORD* disposition);
// Closes an opened key; closing a root is allowed and does nothing.
LSTATUS RegCloseKey(HKEY key);
// Reads a value (a null or empty name: the key's default value). type, data and size are
// optional, but data needs size: with data given, *size is its room in bytes; ERROR_MORE_DATA
// when it is too small. *size receives the value's byte count. Texts are kept as they were set
// (with the NUL when the writer counted it).
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
// Sets a value to size bytes of data with the type, replacing one of the same name in its place.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
// The name of the subkey at index (from 0, in the order of making) into name, whose room in
// characters (NUL included) *nameSize gives; *nameSize receives the length without the NUL.
// ERROR_NO_MORE_ITEMS past the last; ERROR_MORE_DATA when the room is too small. keyClass
// receives an empty text, lastWrite zero.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                      LPSTR keyClass, DWORD* classSize, FILETIME* lastWrite);
// Deletes a subkey that has no subkeys of its own (ERROR_ACCESS_DENIED otherwise), with its values.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Deletes a value; ERROR_FILE_NOT_FOUND when there is none of that name.
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);

namespace platform::os {

// Runs changes (the calls above, made on this thread) as one change of the registry file: under
// the writers' lock, on the file read once, saved once when changes answers ERROR_SUCCESS. On any
// other answer, or when the save fails, the file stays exactly as it was (and so does what this
// process reads of it); the answer, or the save's failure, is returned. The other threads of the
// process wait for the set, the writers of other processes for its lock. A set run inside a set is
// a part of it.
LSTATUS ApplyRegistryChanges(const std::function<LSTATUS()>& changes);
// Why this thread's last ApplyRegistryChanges could not use the registry file: "the registry
// <file> cannot be written: <the system's reason>", say; empty when it failed for another
// reason (an answer of the changes) or did not fail.
std::string RegistryFailureReason();

} // namespace platform::os
