#pragma once
// DBDataSyncRequest: one data-change notification of a record write (base table, action 1 delete,
// 2 insert, 3 update, key condition), as the session records it. Plain value.

#include <string>

struct DBDataSyncRequest {
    std::string baseTable;
    int action = 0;
    std::string keyWhere;
};
