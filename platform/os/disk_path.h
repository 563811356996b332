#pragma once
// The one boundary of names between the system and the file system. The system names files in
// code page 1252 with "\" or "/" between the parts; the file system here takes UTF-8 with "/"
// and tells the case of names apart. Going out, a name becomes UTF-8, and a part that does not
// exist as written is the entry of its directory that equals it without regard to case
// (path_case.h); coming back, UTF-8 becomes code page 1252. A name on disk with a character
// outside code page 1252, or with bytes that are not UTF-8, comes back with "?" there, and a
// name going out that holds "?" is refused (EILSEQ), so it never opens another file. Pure
// functions and file system reads; any thread.

#include <cerrno>
#include <string>
#include <string_view>

namespace platform::os {

// A text (a program's argument, a command line) in the file system's encoding: 1252 to UTF-8.
std::string DiskText(std::string_view text);
// A name from the file system (an entry of a folder, the current folder) in the system's form.
std::string SystemName(std::string_view diskName);
// The path on disk that the name stands for (for opening, status and existence): UTF-8, "/",
// found without regard to case as far as its parts name entries. Empty for a null or empty name
// (errno ENOENT) and for a name that holds "?" (errno EILSEQ).
std::string DiskPath(const char* name);
// The same for a name about to be made (a new folder, a rename's target): its folders are found
// as above, its last part is written as given.
std::string NewDiskPath(const char* name);

// The name as written, in the file system's form, or empty (errno set) as DiskPath.
std::string WrittenDiskPath(const char* name);
// Runs call (a file system call taking a path on disk, failing with the value failed and errno)
// on the name as written; when that finds no entry, once more on the path found without regard
// to case, when that differs. So a name that exists as written costs no search.
template <class Result, class Call> Result OnDisk(const char* name, Result failed, Call call) {
    const std::string written = WrittenDiskPath(name);
    if (written.empty())
        return failed;
    Result result = call(written.c_str());
    if (result != failed || (errno != ENOENT && errno != ENOTDIR))
        return result;
    const int error = errno;
    const std::string found = DiskPath(name);
    if (found == written) {
        errno = error;
        return result;
    }
    return call(found.c_str());
}

} // namespace platform::os
