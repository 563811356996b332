#include "platform/os/dynamic_library.h"

#include "platform/os/disk_path.h"
#include "platform/os/last_error.h"

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

thread_local std::string t_loadErrorText;

// The errno of a failed load: the one the loader left; it does not always leave the one of a
// file it could not open, so a path is opened once more to find it; ENOEXEC for a file that
// opens but is no library.
int LoadErrno(const std::string& file, int left) {
    if (left != 0)
        return left;
    if (file.find('/') != std::string::npos) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        close(fd);
    }
    return ENOEXEC;
}

} // namespace

HMODULE LoadLibrary(const char* name) {
    const std::string file = platform::os::LibraryFileName(name);
    if (file.empty()) {
        SetLastError(ENOENT);
        t_loadErrorText = "no library name";
        return nullptr;
    }
    // A path is found on disk; a bare name is the loader's to search.
    const std::string disk = file.find_first_of("/\\") != std::string::npos
                                 ? platform::os::DiskPath(file.c_str())
                                 : platform::os::DiskText(file);
    if (disk.empty()) {
        SetLastError(static_cast<DWORD>(errno));
        t_loadErrorText = errno == ENOTUNIQ
                              ? "several files differ from the library's name only in case"
                              : "the library's name cannot be named on disk";
        return nullptr;
    }
    errno = 0;
    void* library = dlopen(disk.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        t_loadErrorText = text != nullptr ? text : "";
        SetLastError(static_cast<DWORD>(LoadErrno(disk, errno)));
    }
    return library;
}

FARPROC GetProcAddress(HMODULE library, const char* name) {
    if (library == nullptr || name == nullptr) {
        SetLastError(library == nullptr ? EBADF : ENOENT);
        return nullptr;
    }
    dlerror();
    void* address = dlsym(library, name);
    if (address == nullptr) {
        SetLastError(ENOENT);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

BOOL FreeLibrary(HMODULE library) {
    if (library == nullptr || dlclose(library) != 0) {
        SetLastError(library == nullptr ? EBADF : EINVAL);
        return FALSE;
    }
    return TRUE;
}

namespace platform::os {

std::string LibraryFileName(const char* name) {
    std::string file = name != nullptr ? name : "";
    constexpr std::size_t kSuffix = 4; // ".dll"
    if (file.size() >= kSuffix && strcasecmp(file.c_str() + file.size() - kSuffix, ".dll") == 0)
        file.replace(file.size() - kSuffix, kSuffix, ".so");
    return file;
}

std::string LastLoadErrorText() {
    return t_loadErrorText;
}

} // namespace platform::os
