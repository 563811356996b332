// The keys of a job-type key list that name no job type.
#include "jobs/unknown_job_types.h"

#include "base/trimmed_text.h"
#include "dataobjects/folder_row_count.h"

namespace jobs {
namespace {

// Whether a job type has the key; true when the look fails.
bool NamesJobType(IVantrelUser& user, const std::string& key) {
    return FolderRowCount(user, "Folder_Jobserver_Type",
                          "QELKEY = " + key + " AND ENTITY_TYPE like 'QEL.JOBSERVER.TYPE%'") != 0;
}

} // namespace

std::vector<std::string> KeysWithoutJobType(IVantrelUser& user, std::string_view keys) {
    std::vector<std::string> unknown;
    for (;;) {
        const size_t comma = keys.find(',');
        const std::string key = base::TrimmedText(keys.substr(0, comma));
        if (!NamesJobType(user, key))
            unknown.push_back(key);
        if (comma == std::string_view::npos)
            return unknown;
        keys.remove_prefix(comma + 1);
    }
}

} // namespace jobs
