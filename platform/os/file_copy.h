#pragma once
// Copying one file's contents in the manner of the Windows file copy: the target is created or
// replaced and gets the source's modification time; a new target is made with the source's
// permission bits as its creation mode (so the umask and the folder's default access control list
// apply, and set-id bits are dropped), a replaced one keeps its own (and its attributes, its
// access control list among them).
// The copy is written as
// every replaced file is (file_writer.h): a target is replaced only by the whole copy, so a failed
// write, a full disk or a kill leave it as it was. Both are the system's names (disk_path.h). Any
// thread.

#include "platform/os/file_writer.h"

namespace platform::os {

// 0, or the errno of the step that failed; then the target is as it was and no part of the copy
// is left. An existing target that may not be written is refused (EACCES), as it was given. A
// source that is no file (a pipe, a device) is refused at once (EINVAL). A target that is a
// symbolic link: the file it points to is replaced, or with Link::Replace the link itself.
int CopyFileContents(const char* source, const char* target, Link link = Link::Follow);
// As CopyFileContents, but the copy is only staged in out (ReplacingFile::Stage), for a set of
// copies committed together (CommitStaged); until then the target is as it was.
int StageFileCopy(const char* source, const char* target, ReplacingFile& out,
                  Link link = Link::Follow);

} // namespace platform::os
