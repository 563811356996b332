#pragma once
// The C library's file calls by the system's names (code page 1252, "\" or "/"), through the
// boundary of disk_path.h: one rule for every call, whether it reads, writes, makes or removes:
// the entry as written; else the one entry that equals the name without regard to case; else,
// for a call that makes one, a new entry under the name as given. Results and errno as the C
// library gives them; EILSEQ for a name that cannot be named, ENOTUNIQ for a name that several
// entries equal without regard to case when none does exactly. Any thread.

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
// open(2) of a file to read it: a folder is refused (EISDIR), and any other entry that is no
// file (a pipe, a device) at once, without waiting for its other end (EINVAL). A descriptor or -1.
int OpenFileToRead(const char* name);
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
// Removes the file or folder, a folder with everything in it (RemoveFolderAndEntries,
// tree_removal.h: an entry that the system cannot name goes too); a link is removed, never
// followed: 0, or -1 (errno set) with what could be removed gone.
int RemoveFolderTree(const char* name);
// mkdir(2): 0 or -1 (EEXIST also for an entry that equals the name without regard to case).
int MakeDirectory(const char* name, mode_t mode);
// rename(2): 0 or -1. The target is found as any name (an entry equal to it without regard to
// case is replaced), but a target that is the source in another case gives the source that case.
int RenameFile(const char* from, const char* to);
// The names of the folder's entries but "." and "..", in the system's form (readdir's order; a
// name the system cannot name, or one holding "\", with "?" there, so that it opens nothing);
// false, with errno set, when the folder cannot be read.
bool FolderEntries(const char* name, std::vector<std::string>& entries);
// realpath(3) in the system's form; empty, with errno set, when the path cannot be resolved.
std::string ResolvedPath(const char* name);

} // namespace platform::os
