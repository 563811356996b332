#include "session/folder_base_table_index.h"

#include "dataobjects/vantrel_folder.h"

namespace session {

std::vector<CVantrelFolder*> FolderBaseTableIndex::FoldersReading(const FolderMap& folders,
                                                                  const std::string& baseTable) {
    if (folders.size() != m_indexedFolderCount) {
        m_byBaseTable.clear();
        m_indexedFolderCount = folders.size();
    }
    const auto known = m_byBaseTable.find(baseTable);
    if (known != m_byBaseTable.end())
        return known->second;
    std::vector<CVantrelFolder*> reading;
    for (CVantrelFolder* folder : AllFolders(folders)) {
        if (folder->BaseTableInViewDef(baseTable))
            reading.push_back(folder);
    }
    m_byBaseTable.emplace(baseTable, reading);
    return reading;
}

std::vector<CVantrelFolder*> FolderBaseTableIndex::AllFolders(const FolderMap& folders) {
    std::vector<CVantrelFolder*> all;
    all.reserve(folders.size());
    for (const auto& entry : folders) {
        if (CVantrelFolder* folder = CVantrelFolder::FromInterface(entry.second))
            all.push_back(folder);
    }
    return all;
}

void FolderBaseTableIndex::Clear() {
    m_byBaseTable.clear();
    m_indexedFolderCount = 0;
}

} // namespace session
