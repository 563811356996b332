#pragma once
// The keys of a job-type key list that name no job type: no record of "Folder_Jobserver_Type"
// whose entity type is QEL.JOBSERVER.TYPE has that QELKEY. Asked through the user's session, on
// its thread.

#include "interfaces/vantrel_user_interface.h"

#include <string>
#include <string_view>
#include <vector>

namespace jobs {

// The keys of the list (a list IsJobTypeKeyList accepts), blanks trimmed, in list order; a key
// whose look-up fails counts as naming one.
std::vector<std::string> KeysWithoutJobType(IVantrelUser& user, std::string_view keys);

} // namespace jobs
