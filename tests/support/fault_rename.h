#pragma once
// A fault in the test program's file renames: while an object lives, the renames into a chosen
// path fail with EIO at the chosen times, and every other rename is the C library's. It stands
// in front of the C library's rename, renameat and renameat2 for every caller in the program
// (std::filesystem and the file writer among them), so a rename deep inside a function under test
// can be made to fail without any special rights. One object at a time; any thread.

#include <functional>
#include <string>

namespace testsupport {

class FaultRename {
public:
    FaultRename();
    ~FaultRename();
    FaultRename(const FaultRename&) = delete;
    FaultRename& operator=(const FaultRename&) = delete;

    // The nth rename from now on whose target is the path (from 1; 0: every one) fails. The path
    // is compared as an absolute path, so a relative one means the one below the current folder.
    void FailInto(const std::string& path, int nth = 0);
    // The nth rename from now on into the path (from 1) first calls call (which may wait for
    // another process) and then goes on, failing or not as the other rules say.
    void CallBeforeInto(const std::string& path, int nth, std::function<void()> call);
    // The renames failed so far.
    int Failed() const;
};

} // namespace testsupport
