#pragma once
// Shared support of the fuzz targets that run on a database of their own: the demo database made
// in the working directory with rows of the target's, the demo user logged in on it, a record of
// a folder, and a case-blind search of the input. Each aborts on a failure, which the fuzzer
// reports.

#include <string>
#include <vector>

class CVANTRELUser;
struct IRecordBuffer;

namespace fuzzsupport {

// Makes the demo database (demo user and configuration) in the folder "db" of the working
// directory, points the process's key file at it and runs the statements on it; the demo user
// is then logged in. The session lives until the process ends.
CVANTRELUser* LoginOnDemoDatabase(const std::vector<std::string>& statements);
// The first record of the folder that meets the condition; it lives until the process ends.
IRecordBuffer* FirstRecord(CVANTRELUser* session, const char* folder, const char* condition);
// Whether the text holds the word (lower case) without regard to ASCII case.
bool ContainsFolded(const std::string& text, const char* word);

} // namespace fuzzsupport
