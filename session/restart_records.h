#pragma once
// The restart tokens this installation issued, kept in the file "vantrel.restart" beside the key
// file, so that a restart token is accepted only where it was issued, and only once. One line per
// token: the SHA-256 digest of the token in hexadecimal, a blank and the token's time (seconds
// since 1970); the file never holds a token. It has mode 0600 and is read, and replaced whole by a
// new file, while its lock (platform/os/file_lock.h) is held, so the processes of an installation
// take turns, and a failed write leaves the old records. Any thread; nothing is thrown.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace session {

struct RestartRecord {
    std::string digest; // 64 lower-case hexadecimal digits
    std::int64_t time = 0;
};

// The records of a record file's text, in its order: lines of a digest, one blank and a decimal
// number of at most 18 digits; every other line is left out.
std::vector<RestartRecord> ParseRestartRecords(std::string_view text);

// The record file's path: "vantrel.restart" in the folder of the key file.
std::string RestartRecordPath();

// Records the token made at now, dropping the records older than window seconds (or made after
// now): true when the file was written; false when it cannot be made, locked, read or written,
// and false with one error-log line naming it (code 2) when users other than its owner may read
// it.
bool RecordRestartToken(std::string_view token, std::int64_t now, std::int64_t window);

// Whether the token is recorded with a time at most window seconds before now: its record goes in
// the same locked step, with the records that are too old. False, and the file left as it is,
// when the token is not recorded or the file is missing or cannot be locked, read or written;
// false with the line above when users other than its owner may read it.
bool RedeemRestartToken(std::string_view token, std::int64_t now, std::int64_t window);

} // namespace session
