#include "session/vantrel_user.h"

#include "base/error_log.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "script/ansi_case.h"

CVantrelFolder* CVANTRELUser::GetFolderByName(const std::string& name) {
    std::string key = name;
    script::ansi_upper(key);
    const std::lock_guard<std::recursive_mutex> lock(m_foldersMutex);
    if (const auto kept = m_folders.find(key); kept != m_folders.end())
        return CVantrelFolder::FromInterface(kept->second);
    // A view that reaches itself through its base tables would open its folder without end.
    if (!m_foldersInCreation.insert(key).second) {
        errplog(2141, "Folder %s is opened again while it is being made; check its views",
                key.c_str());
        return nullptr;
    }
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(platform::com::AnsiToWide(key).c_str(), this));
    m_foldersInCreation.erase(key);
    if (folder == nullptr || !folder->IsReady())
        return nullptr;
    m_folders[key] = folder.p;
    return folder;
}
