// The file functions of the general table: existence, wildcard and in-use tests, status, access
// and comparisons of two files, and the free space of a volume.
#include "base/dir_scan.h"
#include "base/error_log.h"
#include "base/file_access.h"
#include "base/text_scan.h"
#include "platform/os/disk_space.h"
#include "platform/os/file_in_use.h"
#include "platform/os/file_status.h"
#include "script/cond_arg_text.h"
#include "script/cond_general_handlers.h"
#include "script/expr_error.h"
#include "script/time14.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace script::general {

namespace {

constexpr int kDiskSpaceLog = 4722;

// The result bits of the file comparisons.
constexpr int kDiffer = 1;
// Zero means equal. The values are distinct bits, but a comparison stops at its first finding and
// returns one of them alone, so 8 and 16 never arrive together as 24.
constexpr int kFirstNotExamined = 2;
constexpr int kSecondNotExamined = 4;
constexpr int kFirstMissing = 8;
constexpr int kSecondMissing = 16;
constexpr int kFirstNotOpened = 32;
constexpr int kSecondNotOpened = 64;

// The bytes compared at a time.
constexpr std::size_t kCompareBlock = 65536;

// The global qualifier is needed because this namespace has a condition function called empty of
// its own.
bool is_blank(const std::optional<std::string>& name) {
    return !name || ::empty(name->c_str());
}

// The two names of a comparison with their status, or the comparison's answer when one is missing
// (emptiness as the test says) or cannot be examined.
struct FilePair {
    // Names and status are complete only when examine_pair returns no value; after an early answer
    // they may be partly filled and must not be used.
    std::string names[2];
    platform::os::FileStatus status[2];
};

// Both arguments are evaluated before either is tested, and the first is reported before the
// second: two missing names give 8, not 16. The caller's predicate decides about empty names. With
// is_blank an empty name counts as missing; with is_none it goes on to the status call.
template <class Missing>
std::optional<int> examine_pair(EvalState* state, const ExprNode* a, const ExprNode* b,
                                Missing missing, FilePair& pair) {
    const std::optional<std::string> first = cond_string_value(state, a, false);
    const std::optional<std::string> second = cond_string_value(state, b, false);
    if (missing(first))
        return kFirstMissing;
    if (missing(second))
        return kSecondMissing;
    // Dereferencing is valid because both predicates in use answer true for an optional without a
    // value. A new predicate must do the same.
    pair.names[0] = *first;
    pair.names[1] = *second;
    if (!platform::os::GetFileStatus(pair.names[0].c_str(), pair.status[0]))
        return kFirstNotExamined;
    if (!platform::os::GetFileStatus(pair.names[1].c_str(), pair.status[1]))
        return kSecondNotExamined;
    return std::nullopt;
}

// Lets an empty name through, unlike is_blank.
bool is_none(const std::optional<std::string>& name) {
    return !name.has_value();
}

// Reads up to size bytes; fewer only at the end of the file or on a read error.
std::size_t read_block(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        // A read interrupted by a signal is repeated; otherwise it would look like the end of the
        // file and cut the comparison short.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // A read may deliver less than asked, so the blocks are filled piece by piece. Without
        // this, two equal files could return different amounts and be compared out of step.
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// 1 at the first differing byte of the common size of the two open files, else 0.
int compare_contents(int first, int second, std::int64_t size) {
    // On the heap: handlers may run deep inside an evaluation on a small stack.
    std::vector<char> a(kCompareBlock);
    std::vector<char> b(kCompareBlock);
    std::int64_t left = size;
    while (left > 0) {
        // The last round asks just for the rest: a size of 100000 is read as 65536 and then 34464
        // bytes.
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, a.size()));
        const std::size_t gotA = read_block(first, a.data(), want);
        const std::size_t gotB = read_block(second, b.data(), want);
        // Only bytes that both reads delivered are compared; what lies beyond them in the buffers
        // is not from this round.
        const std::size_t common = std::min(gotA, gotB);
        if (std::memcmp(a.data(), b.data(), common) != 0)
            return kDiffer;
        if (common < want)
            break; // a file shrank meanwhile: what both hold was equal
        left -= static_cast<std::int64_t>(want);
    }
    return 0;
}

// Shared by the read and write tests, which differ only in the mode. A missing or empty name is a
// plain false without an error code, and f_access is not called for it.
int access_test(EvalState* state, const ExprNode* path, int mode) {
    const std::optional<std::string> name = cond_string_value(state, path, false);
    if (is_blank(name))
        return state->setResultBool(state, 0);
    return state->setResultBool(state, f_access(name->c_str(), mode) == 0 ? 1 : 0);
}

} // namespace

// A name that can't be obtained gives false and an error, while a file that f_access rejects gives
// false as a normal result.
int exist(EvalState* state, const ExprNode* path) {
    const std::optional<std::string> name = cond_string_value(state, path, true);
    if (!name) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    return state->setResultBool(state, f_access(name->c_str(), 0) == 0 ? 1 : 0);
}

int xexist(EvalState* state, const ExprNode* pattern) {
    const std::optional<std::string> name = cond_string_value(state, pattern, true);
    if (!name) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    DirScan* scan = dir_open(name->c_str(), 1);
    // One entry is enough, so the scan stops after the first. The null test comes first because a
    // scan that failed to open has nothing to step through or close.
    const bool found = scan != nullptr && dir_next(scan) != nullptr;
    if (scan != nullptr)
        dir_close(scan);
    return state->setResultBool(state, found ? 1 : 0);
}

int fileinuse(EvalState* state, const ExprNode* path) {
    const std::optional<std::string> name = cond_string_value(state, path, true);
    if (!name) {
        state->setResultBool(state, 0);
        return kExprInvalidArgument;
    }
    return state->setResultBool(state, platform::os::IsFileInUse(name->c_str()) ? 1 : 0);
}

// Both failures give the time -1, but only the missing name is also reported as an error; a file
// whose status can't be read is a normal result.
int UTCFile(EvalState* state, const ExprNode* path) {
    const std::optional<std::string> name = cond_string_value(state, path, true);
    if (!name) {
        state->setResultTime(state, -1);
        return kExprInvalidArgument;
    }
    platform::os::FileStatus status;
    return state->setResultTime(
        state, platform::os::GetFileStatus(name->c_str(), status) ? status.modified : -1);
}

// Works from the status alone and opens neither file. Early answers are returned as the result
// value, not as an error code.
int compFileSize(EvalState* state, const ExprNode* a, const ExprNode* b) {
    FilePair pair;
    if (const std::optional<int> early = examine_pair(state, a, b, is_blank, pair))
        return state->setResultLong(state, *early);
    return state->setResultLong(state, pair.status[0].size != pair.status[1].size ? kDiffer : 0);
}

int compFileDate(EvalState* state, const ExprNode* a, const ExprNode* b) {
    FilePair pair;
    if (const std::optional<int> early = examine_pair(state, a, b, is_none, pair))
        return state->setResultLong(state, *early);
    // Times one apart still count as equal: 100 and 101 give 0, 100 and 102 give 1. The difference
    // is signed, so both directions need a test.
    const std::int64_t apart = pair.status[0].modified - pair.status[1].modified;
    return state->setResultLong(state, apart > 1 || apart < -1 ? kDiffer : 0);
}

// The cheap tests come first: status, then size, then identical names, and only then are the files
// opened and read.
int compFileBin(EvalState* state, const ExprNode* a, const ExprNode* b) {
    FilePair pair;
    if (const std::optional<int> early = examine_pair(state, a, b, is_none, pair))
        return state->setResultLong(state, *early);
    // compare_contents gets a single size for both files, so unequal sizes must be settled before
    // it is called.
    if (pair.status[0].size != pair.status[1].size)
        return state->setResultLong(state, kDiffer);
    // This compares the spelling of the names. One file reached by two different paths is still
    // opened twice and read through.
    if (pair.names[0] == pair.names[1])
        return state->setResultLong(state, 0);
    const int first = platform::os::OpenRegularForReading(pair.names[0].c_str());
    if (first < 0)
        return state->setResultLong(state, kFirstNotOpened);
    const int second = platform::os::OpenRegularForReading(pair.names[1].c_str());
    // The first descriptor is already open here and has to be closed before leaving.
    if (second < 0) {
        ::close(first);
        return state->setResultLong(state, kSecondNotOpened);
    }
    const int result = compare_contents(first, second, pair.status[0].size);
    ::close(first);
    ::close(second);
    return state->setResultLong(state, result);
}

// Two failures stay distinguishable: -1 for a missing or empty name, -2 when the status can't be
// read. An empty file gives 0.
int FileSize(EvalState* state, const ExprNode* path) {
    const std::optional<std::string> name = cond_string_value(state, path, false);
    if (is_blank(name))
        return state->setResultLong(state, -1);
    platform::os::FileStatus status;
    if (!platform::os::GetFileStatus(name->c_str(), status))
        return state->setResultLong(state, -2);
    // The result holds 32 bits: a larger file reads as the largest size it can show, never as
    // one of the negative failure answers.
    return state->setResultLong(
        state, static_cast<std::int32_t>(std::min<std::int64_t>(status.size, INT32_MAX)));
}

int FileDate(EvalState* state, const ExprNode* path) {
    const std::optional<std::string> name = cond_string_value(state, path, false);
    platform::os::FileStatus status;
    // The blank test must stay on the left, since the status call dereferences the name.
    if (is_blank(name) || !platform::os::GetFileStatus(name->c_str(), status))
        return state->setResultString(state, "", 0);
    // Room for 14 characters and the terminator; the length 14 is passed along with the result.
    char stamp[15];
    return state->setResultString(state, localtime14(status.modified, stamp), 14);
}

int FileReadAccess(EvalState* state, const ExprNode* path) {
    return access_test(state, path, 1);
}

int FileWriteAccess(EvalState* state, const ExprNode* path) {
    return access_test(state, path, 2);
}

// Negative results are failures: -3 when the argument is no string or can't be substituted, -1
// when the system query fails. Each is logged and still handed over as a normal result.
int GetDiskFreeSpace(EvalState* state, const ExprNode* path) {
    if (!state->isString(state, path)) {
        errplog(kDiskSpaceLog,
                "Error: GetDiskFreeSpace(...) needs String-Argument. Retval set to -3");
        return state->setResultLong(state, -3);
    }
    // An empty text names the current volume; a text whose substitution gives nothing cannot.
    const char* own = cond_own_text(state, path);
    // Starts as an empty string, not as an empty optional, so that the dereferences below are
    // valid when the substitution is skipped.
    std::optional<std::string> name = std::string();
    if (!::empty(own)) {
        name = cond_string_value(state, path, true);
        if (!name) {
            errplog(kDiskSpaceLog,
                    "Error: GetDiskFreeSpace(...) could not substitute Argument. Retval set to -3");
            return state->setResultLong(state, -3);
        }
    }
    std::uint64_t bytes = 0;
    if (!platform::os::GetFreeBytesForCaller(name->empty() ? "." : name->c_str(), bytes)) {
        errplog(kDiskSpaceLog,
                "Warning: GetDiskFreeSpace(%s) failed (LastError=%d). Retval set to -1!",
                name->c_str(), errno);
        return state->setResultLong(state, -1);
    }
    // The shift by 20 turns bytes into whole mebibytes, rounding down: 5368709120 bytes give 5120,
    // and anything below 1048576 gives 0.
    return state->setResultLong(state,
                                static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes >> 20)));
}

} // namespace script::general
