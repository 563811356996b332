#pragma once
// ChangeStatusDef: one transition of the session's status definitions, from a status to a target
// status, as the transition lists read it. The status definitions own them; plain data.

#include <cstdint>
#include <string>

struct ChangeStatusDef {
    // Serial number of the definition, unique within the process.
    std::uint32_t id = 0;
    // The transition leads back in the life cycle.
    bool Backward = false;
    // The transition belongs to the export/import cycle.
    bool Import = false;
    std::string targetKey;
    std::string displayName;
};
