#pragma once
// The file-set copies and moves share three pieces: a walk over the files a pattern matches, a
// look at the whole set before anything is done, and the copy or move of one file that is checked
// by comparing the file sizes before and after. They are used by one thread at a time; failures
// go to the error log.

#include "base/dir_scan.h"

#include <functional>
#include <string>
#include <vector>

namespace base {

// The files a wildcard pattern matches, one at a time: Next gives the path, Name the file name.
class MatchingFiles {
public:
    explicit MatchingFiles(const std::string& pattern);
    ~MatchingFiles();
    MatchingFiles(const MatchingFiles&) = delete;
    MatchingFiles& operator=(const MatchingFiles&) = delete;

    bool Matched() const { return m_scan != nullptr; }
    // The path of the next matching file, or null at the end.
    const char* Next();
    // The file name of the current file.
    const char* Name();

private:
    DirScan* m_scan;
    std::vector<char> m_buffer;
};

// The error-log lines of a checked copy: four consecutive codes from firstCode and their printf
// formats, each beginning with the operation's name.
struct CheckedCopyLog {
    const char* name;       // the operation
    const char* copyName;   // the second field of the copy line
    int firstCode;          // source stat; then copy, target stat, size
    const char* sourceStat; // name, source, result
    const char* copy;       // name, copyName, source, target, result
    const char* targetStat; // name, target, result
    const char* size;       // name, source, its size, target, its size
};

// One file of a set that is copied or moved, and the name it gets.
struct PlannedTransfer {
    std::string source;
    std::string target;
};

// Looks at the whole set before any file of it is copied or moved: 0 when every source gets a
// file of its own; else -1, logged with the copy line's code and the reason, when two sources
// would become one file (two targets that name one file, an existing one or one the set makes
// first, as names are found without regard to case), or when a target is another source of the
// set, or, for a copy, the source itself (a move leaves such a file where it is).
int RefuseSharedTargets(const std::vector<PlannedTransfer>& set, bool move,
                        const CheckedCopyLog& log);

// Copies or moves (transfer) source to target, an empty one too, and checks that the target has
// the source's size: 0, -1 when a file cannot be read, transfer's failure, or -4 for a size that
// differs; each failure is logged. A move (f_move) checks its own copy, under the source's lock,
// before it removes the source: its target is not compared with a size taken before, which an
// append in between would make a move that happened look failed.
int SizeCheckedCopy(const char* source, const std::string& target,
                    const std::function<int(const char*, const char*)>& transfer,
                    const CheckedCopyLog& log, bool move = false);

} // namespace base
