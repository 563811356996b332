// The record writes of a view definition: one record per base table, in a record buffer of the
// base table's own folder, whose definition appends the statements; the relation row of
// XREF_ELEMENT is filled from the link table.

#include "database/db_obj_def_view.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "database/dml_stmt_list.h"
#include "database/key_text_number.h"
#include "database/relationship_choice.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "database/view_nesting.h"
#include "interfaces/db_folder.h"
#include "interfaces/db_record.h"
#include "interfaces/relationship_types.h"
#include "interfaces/session.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"

#include <charconv>

using platform::com::WideToAnsi;

namespace {

constexpr const char16_t* kRelationKeySymbol = u"..QEL_XREF_QELKEY";
constexpr const char16_t* kRelationIdSymbol = u"..QEL_XREF_RELAID";

enum class TableKind { kPlain, kGroup, kRelation };

// The read right of a record's element rights.
constexpr LONG kReadRight = 0x01;

// The fields a new base record takes from the statement list when the view does not show them.
constexpr std::pair<const char16_t*, CDMLStmtList::DefaultField> kDefaultFields[] = {
    {u"OWNER", CDMLStmtList::kOwner},
    {u"OWNER_GROUP", CDMLStmtList::kOwnerGroup},
    {u"WORLD_GROUP", CDMLStmtList::kWorldGroup},
    {u"RIGHTS", CDMLStmtList::kRights},
    {u"FILE_ORIG_AT", CDMLStmtList::kFileOrigAt}};

// The value of a field or symbol; empty when it cannot be read.
CComVariant Value(IRecordBuffer* record, const std::u16string& item) {
    CComVariant value;
    if (FAILED(record->GetValue(CComVariant(item.c_str()), &value)))
        value.Clear();
    return value;
}

HRESULT Put(IRecordBuffer* record, const std::u16string& item, const VARIANT& value) {
    return record->SetValue(CComVariant(item.c_str()), value);
}

bool IsEmptyValue(const VARIANT& value) {
    return value.vt == VT_EMPTY || value.vt == VT_NULL ||
           (value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0);
}

std::u16string FieldName(IDBFolder& folder, LONG i) {
    CComBSTR name;
    folder.GetFieldName(i, &name);
    return std::u16string(name.m_str ? name.m_str : u"", name.Length());
}

LONG FieldCount(IRecordBuffer* record) {
    LONG count = 0;
    record->get_FieldCount(&count);
    return count;
}

// The key value with five decimals and a point, whatever the thread's locale.
std::string KeyText(double value) {
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    return std::string(text, written.ptr);
}

// A base table is classified by the object part of its folder's view name.
TableKind Classify(IDBFolder& folder, ISession* session) {
    CComBSTR view;
    folder.GetViewNameBstr(view);
    const std::string text = view.ToAnsi();
    CVantrelConnection connection(session, folder.GetConnectionHandle());
    const CRemoteDBUtils name(text.c_str(), connection.GetDatabaseName().c_str(),
                              connection.GetServerName().c_str());
    std::string object = name.GetObjectName();
    base::ansi_upper(object);
    if (object == "USER_GROUP")
        return TableKind::kGroup;
    return object == "XREF_ELEMENT" ? TableKind::kRelation : TableKind::kPlain;
}

CComPtr<IRecordBuffer> NewRecord(IDBFolder& folder) {
    CComPtr<IRecordBuffer> record;
    if (FAILED(folder.CreateBuffer(&record)))
        record.Release();
    return record;
}

// One base table of a view record's write.
struct BaseWrite {
    ISession* session;
    IRecordBuffer* view;
    const ViewTableElement& element;
    IDBFolder& folder;

    // Sets the value in a record the write made or in the view record, as the server's own work:
    // the caller's rights on the view record were checked by the record write.
    void Set(IRecordBuffer* record, const std::u16string& item, const VARIANT& value) const {
        const KernelRights guard(session->GetKernelRightsCounter());
        Put(record, item, value);
    }

    // Copies each base field that the view shows from the view record into the base record.
    void CopyMappedFields(IRecordBuffer* base) const {
        const LONG count = FieldCount(base);
        for (LONG i = 0; i < count; ++i) {
            const std::u16string name = FieldName(folder, i);
            std::u16string viewField;
            if (element.GetViewField(name, viewField) == 0)
                Set(base, name, Value(view, viewField));
        }
    }

    // Whether the user may read the element with the key: it is read as a record of the
    // session's ELEMENT folder, and its element rights must hold R.
    bool ElementReadable(double key) const {
        IDBFolder* elements = session->GetFolderByName("ELEMENT");
        if (elements == nullptr)
            return false;
        const CComPtr<IRecordBuffer> wanted = NewRecord(*elements);
        if (wanted == nullptr)
            return false;
        Set(wanted, u"QELKEY", CComVariant(key));
        CComPtr<IRecordBuffer> element;
        LONG count = 0;
        LONG rights = 0;
        return SUCCEEDED(elements->GetRecordByKey(wanted, &element, &count)) &&
               element != nullptr && SUCCEEDED(element->get_ElementRights(&rights)) &&
               (rights & kReadRight) != 0;
    }

    // The entity type of the element with the key, read on the base folder's connection. An
    // element the user may not read counts as missing, so that the write does not tell whether
    // it exists.
    std::u16string RelatedEntityType(double key, int code) const {
        CVantrelConnection connection(session, folder.GetConnectionHandle());
        // A failed connect is in the error log; the write fails as for a failed read.
        if (!connection.Reconnect())
            throw 50203;
        const std::string query = "SELECT ENTITY_TYPE FROM ELEMENT WHERE QELKEY = " + KeyText(key);
        _RecordsetPtr records;
        try {
            _ConnectionPtr& ado = connection.GetADOConnection();
            if (ado == nullptr)
                _com_issue_error(E_POINTER);
            records = ado->Execute(CComBSTR(std::string_view(query)), nullptr, adCmdText);
            if (records->GetEOF() || records->GetBOF()) {
                if (records->GetState() == adStateOpen)
                    records->Close();
                throw 50204;
            }
            CComVariant type = records->GetFields()->GetItem(CComVariant(0L))->GetValue();
            records->Close();
            if (!ElementReadable(key))
                throw 50204;
            if (type.vt == VT_NULL || type.vt == VT_EMPTY || FAILED(type.ChangeType(VT_BSTR)))
                return {};
            return std::u16string(type.bstrVal ? type.bstrVal : u"", SysStringLen(type.bstrVal));
        } catch (const _com_error& e) {
            dw_errplog(code, "XREF: %s", query.c_str());
            session->ReportComError(e, code);
            throw 50203;
        }
    }

    // Fills the relation row into the base record: the view record is the parent, the element
    // named by the relation key symbol the child. With insert the view record receives the
    // relation columns it shows. Throws the int error number of a failure.
    void FillRelationRow(IRecordBuffer* base, const CComVariant& symbol, bool insert,
                         int code) const {
        CComVariant keyValue(symbol);
        if (keyValue.vt != VT_BSTR && FAILED(keyValue.ChangeType(VT_BSTR)))
            throw 50200;
        std::u16string relationKey(keyValue.bstrVal ? keyValue.bstrVal : u"",
                                   SysStringLen(keyValue.bstrVal));
        if (relationKey.empty())
            throw 50200;
        const double key = KeyTextToNumber(relationKey);
        if (!IsPositiveKey(key))
            throw 50201;
        CComVariant idSymbol;
        const bool hasId = SUCCEEDED(view->GetValue(CComVariant(kRelationIdSymbol), &idSymbol)) &&
                           SUCCEEDED(idSymbol.ChangeType(VT_BSTR));
        CComBSTR viewType;
        if (FAILED(view->get_EntityType(&viewType)))
            throw 50202;
        const std::u16string parentType(viewType.m_str ? viewType.m_str : u"", viewType.Length());
        const std::u16string childType = RelatedEntityType(key, code);

        const IRelationshipTypes* links = session->GetRelationshipTypes();
        const std::u16string id = hasId ? std::u16string(idSymbol.bstrVal ? idSymbol.bstrVal : u"",
                                                         SysStringLen(idSymbol.bstrVal))
                                        : std::u16string();
        const RelationshipTypeEntry& relation = database::ChooseRelationship(
            links->CountMatches(parentType.c_str(), childType.c_str()),
            [&](int index) {
                return links->FindMatch(parentType.c_str(), childType.c_str(), index);
            },
            hasId ? &id : nullptr);

        CComVariant viewKey;
        if (FAILED(view->GetValue(CComVariant(u"QELKEY"), &viewKey)))
            throw 50205;
        const std::pair<std::u16string, CComVariant> columns[] = {
            {relation.parentColumn.get(), viewKey},
            {relation.childColumn.get(), CComVariant(relationKey.c_str())},
            {u"RELATIONSHIP_ID", CComVariant(relation.id.get())}};
        for (const auto& [column, value] : columns)
            Set(base, column, value);
        if (insert) {
            for (const auto& [column, value] : columns) {
                std::u16string viewField;
                if (element.GetViewField(column, viewField) == 0)
                    Set(view, viewField, value);
            }
        }
        if (IsEmptyValue(Value(base, u"POSITION"))) {
            const CComVariant zero(u"0");
            Set(base, u"POSITION", zero);
            std::u16string viewField;
            if (insert && element.GetViewField(u"POSITION", viewField) == 0)
                Set(view, viewField, zero);
        }
    }
};

// The base folder of a table through the session's folder map, or null; the session keeps it.
IDBFolder* BaseFolder(ISession* session, const std::u16string& table, int code) {
    IDBFolder* folder = session ? session->GetFolderByName(WideToAnsi(table)) : nullptr;
    if (folder == nullptr)
        errplog(code, "Folder %s is NULL", WideToAnsi(table).c_str());
    return folder;
}

// The session of the view record's folder, or null.
ISession* SessionOf(IRecordBuffer* record) {
    CComPtr<IVantrelFolder> folder;
    if (record == nullptr || FAILED(record->get_Folder(&folder)))
        return nullptr;
    const IDBFolder* object = DBFolderOf(folder);
    return object ? object->GetUser() : nullptr;
}

} // namespace

bool CDBObjDefView::CheckUnderstood(const char* operation) const {
    if (m_understood)
        return true;
    errplog(2999, "CDBObjDefView::%s: the View-Definition of Object %s was not understood",
            operation, m_name.ToAnsi().c_str());
    return false;
}

HRESULT CDBObjDefView::Insert(IRecordBuffer* record, CDMLStmtList& list) {
    try {
        const database::ViewNesting nesting("Insert");
        if (nesting.TooDeep() || !CheckUnderstood("Insert"))
            return E_FAIL;
        ISession* session = SessionOf(record);
        if (session == nullptr)
            return E_FAIL;
        for (const auto& [table, element] : m_TabDef) {
            IDBFolder* folder = BaseFolder(session, table, 2155);
            if (folder == nullptr)
                return E_FAIL;
            const TableKind kind = Classify(*folder, session);
            if (kind == TableKind::kGroup)
                continue;
            CComVariant symbol;
            const bool hasSymbol =
                SUCCEEDED(record->GetValue(CComVariant(kRelationKeySymbol), &symbol));
            if (kind == TableKind::kRelation && !hasSymbol)
                continue;
            const CComPtr<IRecordBuffer> base = NewRecord(*folder);
            if (base == nullptr) {
                errplog(2155, "Insert: Creation of Recordbuffer for folder %s not successful",
                        WideToAnsi(table).c_str());
                return E_FAIL;
            }
            const BaseWrite write{session, record, *element, *folder};
            if (kind == TableKind::kPlain && hasSymbol)
                Put(base, kRelationKeySymbol, symbol);
            write.CopyMappedFields(base);
            if (kind == TableKind::kPlain) {
                // The record's own rights decide whether these may be set.
                const LONG count = FieldCount(base);
                for (LONG i = 0; i < count; ++i) {
                    const std::u16string name = FieldName(*folder, i);
                    std::u16string viewField;
                    for (const auto& [field, slot] : kDefaultFields)
                        if (name == field && element->GetViewField(name, viewField) != 0 &&
                            !IsEmptyValue(list.GetDefault(slot)))
                            Put(base, name, list.GetDefault(slot));
                }
            } else {
                write.FillRelationRow(base, symbol, true, 2222);
            }
            {
                const KernelRights guard(session->GetKernelRightsCounter());
                if (FAILED(folder->GenerateInsert(base, list)))
                    throw -1;
            }
            LONG keyField = -1;
            folder->GetFieldNo(CComBSTR(u"QELKEY"), &keyField);
            if (keyField != -1) {
                std::u16string viewField;
                element->GetViewField(u"QELKEY", viewField);
                write.Set(record, viewField, Value(base, u"QELKEY"));
            }
        }
        return S_OK;
    } catch (const _com_error&) {
        throw;
    } catch (long) {
        throw;
    } catch (int) {
        throw;
    } catch (...) {
        errplog(2047, "Unhandled Exeption in CDBObjDefView::Insert");
        return E_FAIL;
    }
}

HRESULT CDBObjDefView::Update(IRecordBuffer* record, CDMLStmtList& list) {
    const database::ViewNesting nesting("Update");
    if (nesting.TooDeep() || !CheckUnderstood("Update"))
        return E_FAIL;
    ISession* session = SessionOf(record);
    IDBRecord* viewObject = DBRecordOf(record);
    if (session == nullptr || viewObject == nullptr)
        return E_FAIL;
    for (const auto& [table, element] : m_TabDef) {
        IDBFolder* folder = BaseFolder(session, table, 2156);
        if (folder == nullptr)
            return E_FAIL;
        CComVariant symbol;
        const bool hasSymbol =
            SUCCEEDED(record->GetValue(CComVariant(kRelationKeySymbol), &symbol));
        const bool relationRow = hasSymbol && Classify(*folder, session) == TableKind::kRelation;
        const CComPtr<IRecordBuffer> changed = NewRecord(*folder);
        const CComPtr<IRecordBuffer> old = NewRecord(*folder);
        IDBRecord* changedObject = DBRecordOf(changed);
        if (changedObject == nullptr || old == nullptr) {
            errplog(2156, "Update: Creation of Recordbuffer for folder %s not successful",
                    WideToAnsi(table).c_str());
            return E_FAIL;
        }
        const BaseWrite write{session, record, *element, *folder};
        if (!relationRow && hasSymbol)
            Put(changed, kRelationKeySymbol, symbol);
        const LONG count = FieldCount(changed);
        for (LONG i = 0; i < count; ++i) {
            const std::u16string name = FieldName(*folder, i);
            std::u16string viewField;
            if (element->GetViewField(name, viewField) != 0)
                continue;
            const CComVariant item(viewField.c_str()), baseItem(name.c_str());
            CComVariant original;
            short modified = 0;
            viewObject->get_Value(item, &original);
            viewObject->get_ModifiedFlag(item, &modified);
            const KernelRights guard(session->GetKernelRightsCounter());
            Put(changed, name, Value(record, viewField));
            changedObject->put_OriginalValue(baseItem, original);
            changedObject->put_ModifiedFlag(baseItem, modified);
            Put(old, name, original);
        }
        HRESULT hr = S_OK;
        const KernelRights guard(session->GetKernelRightsCounter());
        if (relationRow) {
            write.FillRelationRow(changed, symbol, false, 2223);
            hr = folder->GenerateDelete(old, list);
            if (SUCCEEDED(hr))
                hr = folder->GenerateInsert(changed, list);
        } else {
            hr = folder->GenerateUpdate(changed, list);
        }
        // A base table that cannot be written fails the whole write.
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CDBObjDefView::Delete(IRecordBuffer* record, CDMLStmtList& list) {
    try {
        const database::ViewNesting nesting("Delete");
        if (nesting.TooDeep() || !CheckUnderstood("Delete"))
            return E_FAIL;
        ISession* session = SessionOf(record);
        if (session == nullptr)
            return E_FAIL;
        // Later tables, such as relation rows, refer to earlier ones: they go first.
        for (auto entry = m_TabDef.crbegin(); entry != m_TabDef.crend(); ++entry) {
            IDBFolder* folder = BaseFolder(session, entry->first, 2154);
            if (folder == nullptr)
                return E_FAIL;
            const CComPtr<IRecordBuffer> base = NewRecord(*folder);
            if (base == nullptr) {
                errplog(2154, "Delete: Creation of Recordbuffer for folder %s not successful",
                        WideToAnsi(entry->first).c_str());
                return E_FAIL;
            }
            const BaseWrite write{session, record, *entry->second, *folder};
            write.CopyMappedFields(base);
            const HRESULT hr = folder->GenerateDelete(base, list);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    } catch (const _com_error&) {
        throw;
    } catch (long) {
        throw;
    } catch (...) {
        errplog(2049, "Unhandled Exeption in CDBObjDefView::Delete");
        return E_FAIL;
    }
}
