#pragma once
// A fault in the test program's flushes to the disk: while an object lives, fsync and fdatasync
// of a chosen path (a file, or a folder's own entries), and syncfs called on it, fail with EIO, as
// on a device that failed, and every other flush is the C library's. It stands in front of the C
// library's functions for every caller in the program, so that a flush deep inside a writer can be
// made to fail. One object at a time; any thread.

#include <string>

namespace testsupport {

class FaultSync {
public:
    // The flushes of the path (compared as an absolute path on disk) fail.
    explicit FaultSync(const std::string& path);
    ~FaultSync();
    FaultSync(const FaultSync&) = delete;
    FaultSync& operator=(const FaultSync&) = delete;

    // The flushes failed so far.
    int Failed() const;
};

} // namespace testsupport
