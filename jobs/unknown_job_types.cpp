// The keys of a job-type key list that name no job type.
#include "jobs/unknown_job_types.h"

#include "base/trimmed_text.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

namespace jobs {
namespace {

// Whether a job type has the key; true when the look fails.
bool NamesJobType(IVantrelUser& user, const std::string& key) {
    CComPtr<IVantrelFolder> folder;
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    const std::string criterion = "QELKEY = " + key + " AND ENTITY_TYPE like 'QEL.JOBSERVER.TYPE%'";
    if (FAILED(user.GetFolder(CComBSTR(u"Folder_Jobserver_Type"), &folder)) || folder == nullptr ||
        FAILED(folder->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->And(CComBSTR(std::string_view(criterion)))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return true;
    return count > 0;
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
