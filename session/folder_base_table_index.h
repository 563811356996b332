#pragma once
// FolderBaseTableIndex: for each base-table name asked about, the session's open folders whose
// view reads that table (CVantrelFolder::BaseTableInViewDef, inner views included), in folder-map
// order, so that a data change walks only those folders. The answers are worked out on first
// use and forgotten whenever the folder map has gained or lost folders since (a folder stays in
// the map, ready or not, until the session ends) and when Clear is called. Not locked: the caller
// holds the folder map's lock while it asks.

#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_ptr.h"

#include <map>
#include <string>
#include <vector>

class CVantrelFolder;

namespace session {

class FolderBaseTableIndex {
public:
    using FolderMap = std::map<std::string, CComPtr<IVantrelFolder>>;

    // The folders of the map that read the base table (names compare exactly).
    std::vector<CVantrelFolder*> FoldersReading(const FolderMap& folders,
                                                const std::string& baseTable);
    // Every folder of the map, in map order.
    static std::vector<CVantrelFolder*> AllFolders(const FolderMap& folders);
    // Forgets every answer; called before the session's folders are released.
    void Clear();

private:
    std::map<std::string, std::vector<CVantrelFolder*>> m_byBaseTable;
    std::size_t m_indexedFolderCount = 0;
};

} // namespace session
