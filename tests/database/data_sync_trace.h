#pragma once
// Test support of the change-journal tests: the data changes a session was handed, read back
// from the start lines "CVANTRELUser::DBDataSync():Start(...) -> BaseTable=<table> Action=<n>,
// Key=<key> " that its DBDataSync writes to the DB trace "dbms_log.txt" under _DB_TRACE_ bit
// 0x1000.

#include "support/temp_dir.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace dbtest {

struct HandedChange {
    std::string baseTable;
    int action;
    std::string key;
};

inline std::vector<HandedChange> HandedChanges() {
    const std::string trace = testsupport::ReadFile("dbms_log.txt");
    const std::string start = "CVANTRELUser::DBDataSync():Start(";
    std::vector<HandedChange> changes;
    for (size_t at = trace.find(start); at != std::string::npos; at = trace.find(start, at + 1)) {
        const size_t table = trace.find(" -> BaseTable=", at) + 14;
        const size_t action = trace.find(" Action=", table);
        const size_t key = trace.find(", Key=", action);
        const size_t end = trace.find("\r\n", key);
        HandedChange change;
        change.baseTable = trace.substr(table, action - table);
        change.action = std::atoi(trace.c_str() + action + 8);
        // The detail ends in a blank.
        change.key =
            trace.substr(key + 6, (end == std::string::npos ? trace.size() : end) - key - 7);
        changes.push_back(change);
    }
    return changes;
}

} // namespace dbtest
