#pragma once
// DBDataSyncRequest: one data-change notification of a record write (base table, key condition,
// action 1 delete, 2 insert, 3 update), held back until the write is done. Plain value.

#include <string>

struct DBDataSyncRequest {
    std::string baseTable;
    std::string keyWhere;
    int action = 0;
};
