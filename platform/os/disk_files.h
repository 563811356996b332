#pragma once
// The C library's file calls by the system's names (code page 1252, "\" or "/"), through the
// boundary of disk_path.h: an existing file or folder is found without regard to case, a new
// one is made under the name as given. Results and errno as the C library gives them; EILSEQ
// for a name that cannot be named. Any thread.

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace platform::os {

// fopen: a mode that creates makes the file under the name as given when no entry matches.
std::FILE* OpenFile(const char* name, const char* mode);
// open(2), likewise.
int OpenFileDescriptor(const char* name, int flags, mode_t mode = 0);
// stat(2), or lstat(2) without followLinks: 0 or -1.
int FileStat(const char* name, struct stat& status, bool followLinks = true);
// access(2): 0 or -1.
int FileAccess(const char* name, int mode);
// chmod(2): 0 or -1.
int ChangeMode(const char* name, mode_t mode);
// remove(3) (a file, or an empty folder): 0 or -1.
int RemoveFile(const char* name);
// unlink(2) (a file, never a folder): 0 or -1.
int UnlinkFile(const char* name);
// rmdir(2): 0 or -1.
int RemoveDirectory(const char* name);
// mkdir(2) of the name as given, in a folder found without regard to case: 0 or -1.
int MakeDirectory(const char* name, mode_t mode);
// rename(2); the target is named as given, in a folder found without regard to case: 0 or -1.
int RenameFile(const char* from, const char* to);
// The names of the folder's entries but "." and "..", in the system's form (readdir's order);
// false, with errno set, when the folder cannot be read.
bool FolderEntries(const char* name, std::vector<std::string>& entries);
// realpath(3) in the system's form; empty, with errno set, when the path cannot be resolved.
std::string ResolvedPath(const char* name);

} // namespace platform::os
