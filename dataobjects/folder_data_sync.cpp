// A change of a base-table row carried to a folder: the folder finds its record ids that the change
// touches (a selection on the folder's key condition of the row, its cached records of the row,
// and for a row that is gone the ids the process handed out for its key), drops its stale cached
// records and text lists, and tells the client record by record.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/recid_atom_list.h"
#include "database/db_obj_def.h"
#include "database/db_trace.h"
#include "dataobjects/folder_by_name.h"
#include "dataobjects/rec_id_key_helper.h"
#include "dataobjects/sync_deleted_cache.h"
#include "interfaces/last_active_view.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_selection_interface.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>

namespace {

constexpr int kActionDelete = 1;
constexpr int kActionInsert = 2;
constexpr int kActionUpdate = 3;
constexpr int kTraceDataSync = 0x1000;
constexpr int kCode = 2400;

// The folder's key condition of a base-table key: the base table's key fields under the names
// that the folder's view gives them.
std::string FolderKey(CVantrelFolder& folder, const std::string& baseTable,
                      const std::string& key) {
    std::string folderKey = key;
    if (CDBObjDef* definition = folder.GetDBObjDef())
        definition->DBDataSyncConvertBasetabKey2FolderKey(baseTable, folderKey);
    return folderKey;
}

void TraceSelection(int action, const std::string& key, const std::string& folderKey, LONG count) {
    DBTrace(base::FormatTextF("DBDataSyncOne: Action = %d ; Created Selection with "
                              "Base-Where='%s'; View-Where = '%s'; Count='%d'",
                              action, key.c_str(), folderKey.c_str(), static_cast<int>(count)));
}

// Whether the packed key holds a present value for each of the count key fields.
bool NamesEveryKeyField(const RecIdKeyHelper& key, int count) {
    return count > 0 && key.Index() == static_cast<std::uint32_t>(count) && key.SpanState() == 1 &&
           key.SpanStart() == 0;
}

// The id the process handed out for the packed key; 0 when none was.
ULONG HandedOutId(const RecIdKeyHelper& key) {
    const std::span<const unsigned char> blob = key.Bytes();
    return recid_find_bytes(blob.data(), static_cast<UINT>(blob.size()));
}

// The id of the base-table row of the key as the folder named like the base table packs it, found
// in the record-id table without adding to it: the row may be gone, so it is not read. 0 when
// that folder cannot be opened or the process never handed out an id for the key (a key that
// cannot be packed never had one).
ULONG BaseRowId(ISession* session, const std::string& baseTable, const std::string& key) {
    CComPtr<IVantrelFolder> opened;
    if (FAILED(GetFolderA(session, baseTable, &opened)) || opened == nullptr)
        return 0;
    CVantrelFolder* baseFolder = CVantrelFolder::FromInterface(opened);
    RecIdKeyHelper packed;
    if (baseFolder == nullptr || !baseFolder->BuildSyncWhere(key.c_str(), packed))
        return 0;
    return HandedOutId(packed);
}

// One change as the folder handles it.
class FolderChange {
public:
    FolderChange(CVantrelFolder& folder, ISession& session, const std::string& baseTable,
                 int action, const std::string& key)
        : m_folder(folder), m_session(session), m_name(folder.GetNameRef().ToAnsi()),
          m_baseTable(baseTable), m_action(action), m_key(key), m_trace(folder.GetTraceFlags()) {}

    bool Traced() const { return (m_trace & kTraceDataSync) != 0; }
    void Trace(const std::string& text) const {
        if (Traced())
            DBTrace(text);
    }

    // Tells the client of the record id inside a trace timer of that name; a client that fails
    // or is missing changes nothing.
    void Notify(const char* timerName, LONG id, const char* suffix = "") {
        const std::string text =
            Traced() ? base::FormatTextF("Notify Action=%d, Foldername=%s, RecID=%d%s", m_action,
                                         m_name.c_str(), static_cast<int>(id), suffix)
                     : std::string();
        const CDBTraceTimer timer(timerName, text.c_str(), kTraceDataSync, m_trace);
        m_session.UINotifyAction(m_action, m_folder.GetNameRef(), id);
        m_notified = true;
    }
    bool Notified() const { return m_notified; }

    // The pass over a row that may be gone: the ids of the row's key, from the deleted-record
    // cache, or else from the record-id table (the records whose key holds the base-table row,
    // and the folder's own record of the row), which the cache then keeps for the next folder.
    void TellRowIds(const std::string& folderKey) {
        const CDBTraceTimer timer("DBDataSyncOne",
                                  Traced() ? "on Action Delete, check all RecIDs " : "",
                                  kTraceDataSync, m_trace);
        RecIdKeyHelper rowKey;
        m_folder.BuildSyncWhere(folderKey.c_str(), rowKey);
        if (!rowKey.HasPresentValue())
            return;
        const ULONG generation = recid_count();
        std::set<ULONG> ids;
        if (SyncDeletedCacheLookup(m_baseTable.c_str(), &rowKey, &ids) > 0) {
            for (const ULONG id : ids)
                Notify("DBDataSyncOne zz", static_cast<LONG>(id), " (SyncDelCache!)");
        } else {
            {
                const CDBTraceTimer iterate("DBDataSyncOne iterate Atomlist", "", kTraceDataSync,
                                            m_trace);
                CheckDeletedCache(generation);
                if (const ULONG baseRow = BaseRowId(&m_session, m_baseTable, m_key))
                    ids = recid_related(baseRow);
            }
            if (NamesEveryKeyField(rowKey, m_folder.GetKeyCount())) {
                if (const ULONG own = HandedOutId(rowKey))
                    ids.insert(own);
            }
            for (const ULONG id : ids) {
                Notify("DBDataSyncOne z", static_cast<LONG>(id));
                SyncDeletedCacheAdd(m_baseTable.c_str(), &rowKey, id);
            }
        }
        CheckDeletedCache(generation);
    }

    const std::string& Name() const { return m_name; }

private:
    void CheckDeletedCache(ULONG generation) const {
        if (SyncDeletedCacheCheck(generation))
            Trace("DBDataSyncOne: SyncDelCache reset done");
    }

    CVantrelFolder& m_folder;
    ISession& m_session;
    const std::string m_name;
    const std::string& m_baseTable;
    const int m_action;
    const std::string& m_key;
    const int m_trace;
    bool m_notified = false;
};

} // namespace

bool CVantrelFolder::DBDataSyncOneCheck(const std::string& baseTable, int action,
                                        const std::string& key) {
    if (action != kActionInsert)
        return true;
    try {
        if (!BaseTableInViewDef(baseTable))
            return false;
        m_textListCache.RemoveContaining(m_name.ToAnsi());
        const std::string folderKey = FolderKey(*this, baseTable, key);
        CComPtr<IVantrelSelection> selection;
        if (FAILED(CreateSelection(&selection)) || selection == nullptr)
            return false;
        selection->And(CComBSTR(std::string_view(folderKey)));
        LONG count = -1;
        const HRESULT counted =
            FAILED(selection->DoUpdate()) ? E_FAIL : selection->get_Count(&count);
        if (GetTraceFlags() & kTraceDataSync)
            TraceSelection(action, key, folderKey, count);
        LONG id = 0;
        if (count > 0 && m_session != nullptr && SUCCEEDED(selection->GetRecId(0, &id)) && id > 0)
            m_session->GetLastActiveView().NotifyInserted(m_name, id);
        return SUCCEEDED(counted);
    } catch (...) {
        return false;
    }
}

int CVantrelFolder::DBDataSyncOne(const std::string& baseTable, int action,
                                  const std::string& key) {
    try {
        if (m_session == nullptr || !BaseTableInViewDef(baseTable))
            return 0;
        FolderChange change(*this, *m_session, baseTable, action, key);
        m_textListCache.RemoveContaining(change.Name());
        const std::string folderKey = FolderKey(*this, baseTable, key);

        // The records that hold the row now: inserted, or updated and still in the view.
        CComPtr<IVantrelSelection> selection;
        if (action == kActionInsert || action == kActionUpdate) {
            HResultCheck hr;
            hr = CreateSelection(&selection);
            hr = selection->And(CComBSTR(std::string_view(folderKey)));
            hr = selection->DoUpdate();
            LONG count = -1;
            hr = selection->get_Count(&count);
            if (change.Traced())
                TraceSelection(action, key, folderKey, count);
            for (LONG position = 0; position < count; ++position) {
                LONG id = 0;
                if (FAILED(selection->GetRecId(position, &id)) || id <= 0)
                    continue;
                if (action == kActionUpdate && m_recordCache && m_recordCache->Find(id)) {
                    InvalidateCacheAtRecId(nullptr, id);
                    change.Trace(base::FormatTextF("DBDataSyncOne: Recordbuffer (Update) with "
                                                   "RECID=%d found in Cache of Folder %s",
                                                   static_cast<int>(id), change.Name().c_str()));
                }
                change.Notify("DBDataSyncOne x", id);
                if (action == kActionInsert)
                    m_session->GetLastActiveView().NotifyInserted(m_name, id);
            }
        }

        // The cached records of the row that the selection did not hold: deleted, or moved out
        // of the view by the update.
        const bool cacheUsed = GetRecordCachePutCount() > 0;
        if ((action == kActionDelete || action == kActionUpdate) && cacheUsed && m_recordCache) {
            CDBObjDef* definition = GetDBObjDef();
            m_recordCache->ForEachRecord([&](LONG id, IRecordBuffer* record) {
                LONG position = -1;
                if (selection != nullptr && SUCCEEDED(selection->GetPosAtRecId(id, &position)) &&
                    position != -1) {
                    change.Trace(base::FormatTextF("DBDataSyncOne: RecID=%d found in Selection",
                                                   static_cast<int>(id)));
                    return;
                }
                if (definition == nullptr ||
                    !definition->CheckRecbuf4BasetabAndKey(record, baseTable, key))
                    return;
                if (FAILED(InvalidateCacheAtRecId(nullptr, id)))
                    change.Trace("DBDataSyncOne: RECID Found in Cache, but invalidate not "
                                 "successfull");
                if (action == kActionUpdate)
                    change.Notify("DBDataSyncOne y", id);
            });
        }

        // A row that is gone from the view: its records are told by the row's key.
        if ((action == kActionDelete && cacheUsed) ||
            (action == kActionUpdate && !change.Notified()))
            change.TellRowIds(folderKey);
    } catch (const _com_error& e) {
        if (m_session != nullptr)
            m_session->ReportComError(e, kCode);
    } catch (long) {
        if (m_session != nullptr)
            m_session->ReportErrorInfo(kCode);
    } catch (...) {
        errplog(kCode, "Unhandled Exception in DBDataSyncOne; Folder %s", m_name.ToAnsi().c_str());
    }
    return 0;
}

ULONG CVantrelFolder::GetRecordCachePutCount() {
    const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
    return m_recordCache ? m_recordCache->GetPutCount() : 0;
}
