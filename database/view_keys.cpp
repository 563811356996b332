// The key and base-table questions of a view definition, answered through the folders of its base
// tables and their own definitions.

#include "database/db_obj_def_view.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "database/caught_report.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "database/view_nesting.h"
#include "database/view_scan.h"
#include "interfaces/db_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "script/qel_token.h"

using database::ViewNesting;
using platform::com::AnsiToWide;
using platform::com::WideToAnsi;

namespace {

constexpr const char* kRelationTable = "XREF_ELEMENT";

// The base folder of a table through the session's folder map, or null.
IDBFolder* FolderByName(ISession* session, const std::u16string& table) {
    // A missing session gives null just as an unknown table does, so callers test only the folder.
    // The map is asked with ANSI text, while the view definition keeps its table names wide.
    return session ? session->GetFolderByName(WideToAnsi(table)) : nullptr;
}

// The folder's key field names, in order.
std::vector<std::string> KeyFields(const IDBFolder& folder) {
    CComBSTR list;
    folder.GetKeyFieldList(list);
    const std::string text = list.ToAnsi();
    std::vector<std::string> keys;
    // Commas are tokens of their own and are dropped, so "A,B" gives A and B. An empty list starts
    // with a token of length zero and gives no names.
    QEL_TOKEN scanner(text.c_str(), static_cast<unsigned>(text.size()), 0);
    for (; scanner.length() != 0; scanner.next())
        if (!database::IsChar(scanner, ','))
            keys.push_back(database::TokenText(scanner));
    return keys;
}

// Whether the comma-separated list holds the name as one of its names.
bool ListHolds(const std::string& list, const std::string& name) {
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(',', start);
        // The whole item between two commas is compared, so KEY is not found in "QELKEY,POS". Case
        // and blanks count.
        if (list.compare(start, end == std::string::npos ? std::string::npos : end - start, name) ==
            0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

} // namespace

void CDBObjDefView::RenameKeyField(std::string& key, const std::string& from,
                                   const std::string& to) {
    if (from == to || from.empty())
        return;
    // Only the field names that begin an item "name=value" are renamed, never parts of longer
    // names or of values.
    std::vector<size_t> starts;
    QEL_TOKEN scanner(key.c_str(), static_cast<unsigned>(key.size()), 0);
    while (scanner.length() != 0) {
        // The scanner points into the key's own buffer. The offsets are therefore gathered first,
        // and the key is not changed until the scan is over.
        const size_t at = static_cast<size_t>(scanner.current() - key.c_str());
        if (database::TokenText(scanner) == from) {
            // The look-ahead moves a copy, so that the scanner still stands on the name when
            // GetNextField goes on from there.
            QEL_TOKEN after(scanner);
            after.next();
            if (database::IsChar(after, '='))
                starts.push_back(at);
        }
        if (!GetNextField(scanner))
            break;
    }
    // Replacing from the back keeps the offsets still to come valid. With starts 0 and 8 and a new
    // name three characters longer, going forward would move the second item to 11.
    for (auto at = starts.rbegin(); at != starts.rend(); ++at)
        key.replace(*at, from.size(), to);
}

HRESULT CDBObjDefView::GetDBKeyFieldNames(CComBSTR& names) {
    const ViewNesting nesting("GetDBKeyFieldNames");
    if (nesting.TooDeep())
        return E_FAIL;
    // Names the caller passes in stay at the front of the list and are not added a second time.
    std::string list = names.ToAnsi();
    for (const auto& [table, element] : m_TabDef) {
        const IDBFolder* folder = FolderByName(GetUser(), table);
        if (folder == nullptr)
            continue;
        for (const std::string& baseKey : KeyFields(*folder)) {
            std::u16string viewField;
            // The result is not needed: for a key field the view does not show, viewField is the
            // base name, which then enters the list.
            element->GetViewField(AnsiToWide(baseKey), viewField);
            const std::string viewKey = WideToAnsi(viewField);
            // The first name is taken unchecked. Later, a QELKEY shown as FKQELKEY is left out, as
            // are repeated names. If one table gives QELKEY and the next has the keys QELKEY,
            // shown as FKQELKEY, and POS, the list ends as "QELKEY,POS".
            if (list.empty())
                list = viewKey;
            else if (!(viewKey == "FKQELKEY" && baseKey == "QELKEY") && !ListHolds(list, viewKey))
                list += "," + viewKey;
        }
    }
    names = CComBSTR(std::string_view(list));
    return S_OK;
}

// The view adds no name itself; each base definition appends its own to the shared vector. The
// result is the size of that vector, including what the caller had put in. A return of 0 for a
// missing folder or definition leaves the names added before it in place.
int CDBObjDefView::GetTableNames(std::vector<std::string>& names) {
    try {
        // The level is held until the end of the try block, so the calls to the base definitions
        // count as deeper. An unnamed temporary would give it back at once.
        const ViewNesting nesting("GetTableNames");
        if (nesting.TooDeep())
            return 0;
        for (const auto& entry : m_TabDef) {
            IDBFolder* folder = FolderByName(GetUser(), entry.first);
            CDBObjDef* definition = folder ? folder->GetDBObjDef() : nullptr;
            if (definition == nullptr) {
                errplog(2155, "Folder %s is NULL", WideToAnsi(entry.first).c_str());
                return 0;
            }
            definition->GetTableNames(names);
        }
    } catch (...) {
        errplog(2047, "Unhandled Exeption in CDBObjDefView::GetTableNames");
    }
    return static_cast<int>(names.size());
}

// The view compares no names itself but hands the question down, and the first TRUE ends the
// search. A table without folder or definition counts as a no and the loop goes on, unlike in
// GetTableNames.
BOOL CDBObjDefView::BaseTableInViewDef(const std::string& baseTable) {
    try {
        const ViewNesting nesting("BaseTableInViewDef");
        if (nesting.TooDeep())
            return FALSE;
        for (const auto& entry : m_TabDef) {
            IDBFolder* folder = FolderByName(GetUser(), entry.first);
            CDBObjDef* definition = folder ? folder->GetDBObjDef() : nullptr;
            if (definition != nullptr && definition->BaseTableInViewDef(baseTable))
                return TRUE;
        }
    } catch (...) {
        errplog(2139, "Unhandled Exeption in CDBObjDefView::BaseTableInViewDef");
    }
    return FALSE;
}

bool CDBObjDefView::GetBaseTableFieldInfo(database::ViewFieldInfo& info) {
    try {
        const ViewNesting nesting("GetBaseTableFieldInfo");
        if (nesting.TooDeep())
            return false;
        for (const auto& [table, element] : m_TabDef) {
            std::string upper = WideToAnsi(table);
            base::ansi_upper(upper);
            // The test comes before the folder lookup, so the relation table adds no entries and
            // its folder may be missing without failing the call.
            if (upper == kRelationTable)
                continue;
            const std::string name = WideToAnsi(table);
            IDBFolder* folder = FolderByName(GetUser(), table);
            CDBObjDef* definition = folder ? folder->GetDBObjDef() : nullptr;
            if (definition == nullptr) {
                errplog(2155, "Folder %s is NULL", name.c_str());
                return false;
            }
            // A view over a view: the field of the deeper base table.
            database::ViewFieldInfo inner;
            auto* innerView = dynamic_cast<CDBObjDefView*>(definition);
            if (innerView != nullptr)
                innerView->GetBaseTableFieldInfo(inner);
            // The buffer serves only to tell the number of fields; their names come from the
            // folder by index.
            CComPtr<IRecordBuffer> record;
            if (FAILED(folder->CreateBuffer(&record)) || record == nullptr) {
                errplog(2155,
                        "GetBaseTableFieldInfo: Creation of Recordbuffer for folder %s not "
                        "successful",
                        name.c_str());
                return false;
            }
            LONG count = 0;
            record->get_FieldCount(&count);
            for (LONG i = 0; i < count; ++i) {
                CComBSTR field;
                folder->GetFieldName(i, &field);
                const std::u16string baseField(field.m_str ? field.m_str : u"", field.Length());
                // Every view field that shows the base field maps to it.
                for (const std::u16string& viewField : element->ViewFields(baseField)) {
                    // The first table in m_TabDef order that shows a view field keeps it, and
                    // entries the caller already had are not replaced.
                    if (info.count(viewField))
                        continue;
                    // Over another view, baseField is itself a view field of that view and so the
                    // key into inner. If NAME shows TITLE and inner maps TITLE to T1, NAME gets
                    // the entry of T1. A field that inner lacks is left out.
                    if (innerView == nullptr) {
                        info[viewField] = database::BaseFieldInfo{baseField, true};
                    } else if (const auto deeper = inner.find(baseField); deeper != inner.end()) {
                        info[viewField] = deeper->second;
                    }
                }
            }
        }
        return true;
    } catch (...) {
        errplog(2047, "Unhandled Exeption in CDBObjDefView::GetBaseTableFieldInfo");
        return false;
    }
}

// Rewrites the key from the bottom up: the base definition first turns it into the names of its
// folder, then this view renames those to its own. The first table whose definition returns
// nonzero decides, and the result is 1; with none it is 0.
int CDBObjDefView::DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string& key) {
    try {
        const ViewNesting nesting("DBDataSyncConvertBasetabKey2FolderKey");
        if (nesting.TooDeep())
            return 0;
        for (const auto& [table, element] : m_TabDef) {
            IDBFolder* folder = FolderByName(GetUser(), table);
            CDBObjDef* definition = folder ? folder->GetDBObjDef() : nullptr;
            // The call in this condition already rewrites the key, so it has to run before the
            // renaming below.
            if (definition == nullptr ||
                definition->DBDataSyncConvertBasetabKey2FolderKey(baseTable, key) == 0)
                continue;
            for (const std::string& baseKey : KeyFields(*folder)) {
                std::u16string viewField;
                element->GetViewField(AnsiToWide(baseKey), viewField);
                const std::string viewKey = WideToAnsi(viewField);
                if (viewKey == baseKey)
                    continue;
                // The key keeps QELKEY if the view's own folder has a field of that name.
                // "QELKEY=5" then stays as it is; otherwise it becomes "FKQELKEY=5". The start
                // value -1 stands for not found.
                LONG ownField = -1;
                if (viewKey == "FKQELKEY" && baseKey == "QELKEY" && m_folder != nullptr &&
                    SUCCEEDED(m_folder->GetFieldNo(CComBSTR(u"QELKEY"), &ownField)) &&
                    ownField >= 0)
                    continue;
                RenameKeyField(key, baseKey, viewKey);
            }
            return 1;
        }
        return 0;
    } catch (const _com_error& e) {
        // COM errors and thrown long values are reported to the session, if there is one, and end
        // in 0. Anything else is logged and thrown on to the caller.
        if (ISession* session = GetUser())
            session->ReportComError(e, 2077);
    } catch (long) {
        if (ISession* session = GetUser())
            session->ReportErrorInfo(2077);
    } catch (...) {
        errplog(2077, "Unhandled Exeption in CDBObjDefView::DBDataSyncConvertBasetabKey2FolderKey");
        throw;
    }
    return 0;
}

// Returns 0 when done, -2 when GetNextField cannot go on and -1 after an exception. In the last
// two cases folderKey may already be partly renamed.
int CDBObjDefView::ConvertKey(const std::string& baseTable, const std::string& baseKey,
                              std::string& folderKey) {
    try {
        folderKey = baseKey;
        std::string database, server;
        {
            // The inner block gives up the connection as soon as both names are read.
            const std::unique_ptr<CVantrelConnection> connection = NewConnection();
            database = connection->GetDatabaseName();
            server = connection->GetServerName();
        }
        const std::string viewName = m_name.ToAnsi();
        const CRemoteDBUtils view(viewName.c_str(), database.c_str(), server.c_str());
        const CRemoteDBUtils table(baseTable.c_str(), database.c_str(), server.c_str());
        // Only the object parts are compared. For this pair "POSITION=3" becomes "X_POSITION=3",
        // and the field map of the view is not consulted.
        if (database::EqualsNoCase(view.GetObjectName(), "VIEW_FAVORIT") &&
            database::EqualsNoCase(table.GetObjectName(), kRelationTable)) {
            // The favourites view shows the relation columns under names of their own.
            for (const char* field :
                 {"PARENT_QELKEY", "CHILD_QELKEY", "RELATIONSHIP_ID", "POSITION"})
                RenameKeyField(folderKey, field, std::string("X_") + field);
            return 0;
        }
        const auto entry = FindTabDef(AnsiToWide(baseTable));
        QEL_TOKEN scanner(baseKey.c_str(), static_cast<unsigned>(baseKey.size()), 0);
        while (scanner.length() != 0) {
            const std::string field = database::TokenText(scanner);
            // A table the view does not write directly keeps its field names.
            std::u16string viewField = AnsiToWide(field);
            if (entry != m_TabDef.cend())
                entry->second->GetViewField(AnsiToWide(field), viewField);
            // The scan reads baseKey while the renaming changes folderKey, so the scanner's text
            // stays untouched. One call renames every item of that name.
            RenameKeyField(folderKey, field, WideToAnsi(viewField));
            if (!GetNextField(scanner))
                return -2;
        }
        return 0;
    } catch (...) {
        database::ReportCaught(GetUser(), 2131, "Unhandled Exeption in CDBObjDefView::ConvertKey");
    }
    return -1;
}
