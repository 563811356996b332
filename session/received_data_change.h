#pragma once
// One data change as the session's DBDataSync received it (from the change journal, a folder
// reset or the replay of the session's own writes). Plain value.

#include <string>

namespace session {

struct ReceivedDataChange {
    std::string baseTable;
    int action = 0; // 1 delete, 2 insert, 3 update, 4 reset folders, 0 an unknown journal action
    std::string key;
    bool replay = false;
    std::string entityType;
};

} // namespace session
