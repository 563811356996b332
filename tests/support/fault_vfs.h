#pragma once
// A SQLite file system for tests that counts the writes, syncs, reads and lock requests of
// database files and their write-ahead logs and fails a chosen one (a read with an I/O error, a
// lock request of the file or of its write-ahead log's shared-memory index as a lock held by
// another program: busy), or ends the process there as a kill
// would. It counts the fetches of every connection opened while it lives too (the step that
// follows a statement's 2nd, 4th, 8th, ... row), and fails one as a server whose result
// breaks off after its first rows: the statement is interrupted. While an object lives it is the
// default file system; connections opened meanwhile stay usable after it is gone. One object at a
// time; any thread.

#include <vector>

namespace testsupport {

class FaultVfs {
public:
    // WriteLock: a request for the database's write lock alone (of the file, or of its
    // write-ahead log's index), which another program may hold while readers go on; armed with
    // ArmFrom, that program takes it at the nth request and keeps it, and the waits for it end at
    // once, as a wait that has lasted its time.
    enum class Operation { Write, Sync, Read, Lock, Fetch, WriteLock };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Starts counting from 0; the nth operation of that kind from now on fails (n from 1), once.
    // n = 0 fails none.
    void Arm(Operation operation, int n);
    // As Arm, but the nth operation and every later one of that kind fail until the next Arm: a
    // disk that stays broken, a lock that another program keeps.
    void ArmFrom(Operation operation, int n);
    // As Arm, but the nth operation ends the process at once with the exit code (not -1), before
    // it reaches the file: a process killed at that moment.
    void EndProcessAt(Operation operation, int n, int exitCode);
    // The operations of each kind since the last Arm.
    int Count(Operation operation) const;
    // For each sync since the last Arm, in order, the writes counted before it. The writes
    // between two syncs are those of one commit (or checkpoint), which follow each other with
    // nothing else between them: ending the process at the first of them stands for ending it at
    // any.
    std::vector<int> WritesBeforeSyncs() const;
    // For each statement started since the last Arm on a connection opened while the object
    // lives, in order, the reads counted before it (a count once): the reads between two are
    // those of one statement, which fails alike at any of them.
    std::vector<int> ReadsBeforeStatements() const;
    // True when the armed failure has happened.
    bool Fired() const;
};

} // namespace testsupport
