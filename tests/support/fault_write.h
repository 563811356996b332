#pragma once
// A fault in the test program's writes to files: while an object lives, the writes into files of
// a chosen folder are counted, and a chosen one fails with a chosen errno (a full disk, a failed
// device), or ends the process there as a kill would. Every other write is the C library's. It
// stands in front of the C library's write for every caller that reaches it by name (the C
// library's own stdio writes do not), so a write deep inside a function under test can be made to
// fail without any special rights. One object at a time; any thread.

#include <string>
#include <vector>

namespace testsupport {

class FaultWrite {
public:
    // Counts the writes into files whose path on disk begins with the folder's absolute path,
    // but for the files and the files below the folders named in except.
    explicit FaultWrite(const std::string& folder, const std::vector<std::string>& except = {});
    ~FaultWrite();
    FaultWrite(const FaultWrite&) = delete;
    FaultWrite& operator=(const FaultWrite&) = delete;

    // The nth write from now on (from 1) fails with error, and every one after it too (a disk
    // that is full stays full); 0 fails none.
    void FailFrom(int nth, int error);
    // The nth write from now on ends the process at once with the exit code, before it reaches
    // the file.
    void EndProcessAt(int nth, int exitCode);
    // The writes counted since the last FailFrom or EndProcessAt.
    int Count() const;
};

} // namespace testsupport
