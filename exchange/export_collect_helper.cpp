// ExportCollectHelper: the records of one export collection.
#include "exchange/export_collect_helper.h"

#include "base/heap_text.h"
#include "base/int64_text.h"
#include "base/trimmed_text.h"
#include "exchange/export_args.h"
#include "functions/framework/builtin_log.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "jobs/link_element.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "platform/os/disk_path.h"
#include "script/subst_scan.h"
#include "types/object_model.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// The field's value as text, trimmed; empty without one.
std::string FieldText(IRecordBuffer* record, const char16_t* name) {
    // ChangeType converts in place, so numeric fields come out as text too. A failure at any step
    // gives the same empty text as a field without a value and is not recorded as a failed read.
    CComVariant value;
    if (record == nullptr || FAILED(record->GetValue(CComVariant(name), &value)) ||
        FAILED(value.ChangeType(VT_BSTR)) || value.vt != VT_BSTR)
        return "";
    return base::TrimmedText(platform::com::BstrToAnsi(value.bstrVal));
}

LONG RecordIdOf(IRecordBuffer* record) {
    LONG id = 0;
    // 0 stands for "no record"; callers test for ids that are not positive.
    if (record == nullptr || FAILED(record->get_RecID(&id)))
        return 0;
    return id;
}

// Two key texts name the same element when they are the same number.
bool SameKey(const std::string& a, const std::string& b) {
    // Compared as numbers because the same key may be written "12" or "12.0". Empty texts are
    // excluded first, since strtod would turn them into 0 and make two missing keys equal.
    return !a.empty() && !b.empty() &&
           std::strtod(a.c_str(), nullptr) == std::strtod(b.c_str(), nullptr);
}

// The key at the row's other end from the element of the key: the child's when the element is
// the parent, else the parent's.
std::string OtherKey(IRecordBuffer* row, const std::string& key) {
    const std::string parent = FieldText(row, u"PARENT_QELKEY");
    // For a row with parent 10 and child 20, key 10 gives "20" and key 20 gives "10".
    return SameKey(parent, key) ? FieldText(row, u"CHILD_QELKEY") : parent;
}

std::string IdList(const std::vector<std::string>& ids) {
    std::string list;
    // No ids give an empty text, which would leave "IN ()" in a criterion, so callers check that
    // they have ids before they use the list.
    for (const std::string& id : ids)
        list += (list.empty() ? "" : ",") + subst_sql_literal(id);
    return list;
}

} // namespace

// The context is dereferenced and must not be null. The three list names must belong to maps that
// already exist, as the methods only look up and set entries in them.
ExportCollectHelper::ExportCollectHelper(VTL_DB_WD* context, std::string entityTypes,
                                         std::string entityTypesAll, LinkElement& linkElement,
                                         std::string allElements, std::string allXrefs,
                                         std::string allHistory)
    : m_context(*context), m_session(context->getCU()),
      m_maps(m_session != nullptr ? m_session->GetNamedMaps() : nullptr),
      m_entityTypes(std::move(entityTypes)), m_entityTypesAll(std::move(entityTypesAll)),
      m_linkElement(linkElement), m_allElements(std::move(allElements)),
      m_allXrefs(std::move(allXrefs)), m_allHistory(std::move(allHistory)) {}

ExportCollectHelper::~ExportCollectHelper() = default;

std::string ExportCollectHelper::SubstituteFor(IRecordBuffer* record, const char* text) {
    // The record is set on a copy, so m_context keeps its own record for the log lines and for the
    // query in GetIdentityRecord.
    VTL_DB_WD context(m_context);
    context.setIRecordBuffer(record);
    const SubstitutionResult substituted = m_session->SubstituteFunctions(&context, text);
    // A failed substitution still returns a text, so callers carry on; the failure lives on in
    // m_readFailed and makes Collect return false at the end.
    if (substituted.failed())
        ReadFailed(text);
    return substituted.textOr("").value_or("");
}

void ExportCollectHelper::ReadFailed(const std::string& what) {
    // Nothing in these methods clears the flag again: one failed read fails the whole collection,
    // however many records follow without trouble.
    m_readFailed = true;
    builtins::LogCallLine(7112, m_session, &m_context,
                          "Error in ___ExportCollect: %s could not be read, nothing is exported",
                          what.c_str());
}

std::string ExportCollectHelper::KeyOf(IRecordBuffer* record) {
    // Read by substitution and not with FieldText, so that a key that cannot be read counts as a
    // failed read and is not mistaken for an empty one.
    return base::TrimmedText(SubstituteFor(record, "#QELKEY"));
}

std::string ExportCollectHelper::EntityTypeOf(IRecordBuffer* record) {
    CComBSTR type;
    if (record == nullptr || FAILED(record->get_EntityType(&type)))
        return "";
    return base::TrimmedText(type.ToAnsi());
}

long ExportCollectHelper::GetElementCount() const {
    // Counted from the list itself, where an id appears once, so an element reached over several
    // links counts once.
    const INamedMaps::Entries* entries =
        m_maps != nullptr ? m_maps->FindMap(m_allElements) : nullptr;
    return entries != nullptr ? static_cast<long>(entries->size()) : 0;
}

std::string ExportCollectHelper::JoinNames(const std::set<std::string>& names) {
    std::string joined;
    // The set yields each name once in sorted order, and a blank follows the last one too: "A" and
    // "B" give "A B ".
    for (const std::string& name : names)
        joined += name + " ";
    return joined;
}

// Works in four passes over two work lists. The first enters the selected elements as masters, the
// second follows their links and structures, the third follows the links of all elements in list
// A, and the fourth looks up implicit parents for list B. InsertLink puts each newly found element
// in list B, but in list A only while masters are handled, so the third pass goes one link further
// and stops there.
bool ExportCollectHelper::Collect(IVantrelSelection* selection) {
    LONG count = 0;
    if (selection == nullptr || FAILED(selection->get_Count(&count)))
        return false;
    // Gives null after recording the failed read, so the passes can simply skip that position.
    const auto recordAt = [&](LONG position) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(selection->GetRecordAt(position, &record)) || record == nullptr) {
            ReadFailed("the selected element at position " + std::to_string(position));
            return CComPtr<IRecordBuffer>();
        }
        return record;
    };
    // Wraps the work on one record: an exception ends only that record's step, is logged with the
    // code of the pass, and the loop goes on with the next record.
    const auto guarded = [&](int code, const char* what, const auto& step) {
        try {
            step();
        } catch (...) {
            builtins::LogCallLine(code, m_session, &m_context,
                                  "Error in ___ExportCollect: Exception in inserting %s", what);
        }
    };
    for (LONG position = 0; position < count; ++position)
        guarded(7101, "master element", [&] {
            const CComPtr<IRecordBuffer> record = recordAt(position);
            if (record == nullptr)
                return;
            const std::string key = KeyOf(record);
            const CComPtr<IRecordBuffer> identity = GetIdentityRecord(key);
            if (identity == nullptr && !m_readFailed) {
                builtins::LogCallLine(7111, m_session, &m_context,
                                      "Cannot get Record with QELKEY %s out of IdentityFolder!",
                                      key.c_str());
                return;
            }
            // The identity record is put on both lists even when its id was already known; a
            // second visit finds its link rows in the list and adds nothing.
            InsertElement(identity, true);
            m_listA.push_back(identity);
            m_listB.push_back(identity);
        });
    // Starts only after all masters are entered, because an id keeps the mark it was first given.
    // If masters 5 and 7 are linked and the links of 5 were followed at once, 7 would be listed
    // with " 0" instead of " 1".
    for (LONG position = 0; position < count; ++position)
        guarded(7102, "links of master elements", [&] {
            if (const CComPtr<IRecordBuffer> record = recordAt(position))
                InsertLinks(record, true);
        });
    bool result = true;
    for (std::size_t i = 0; i < m_listA.size(); ++i)
        guarded(7103, "links of all elements", [&] {
            const CComPtr<IRecordBuffer> record = m_listA[i];
            if (!InsertLinks(record, false))
                result = false;
        });
    // The size is fixed before the loop, so elements that InsertLink appends meanwhile are not
    // searched for parents. The copy of the pointer holds its own reference while the list may
    // grow.
    const std::size_t parents = m_listB.size();
    for (std::size_t i = 0; i < parents; ++i)
        guarded(7104, "parents of all elements", [&] {
            const CComPtr<IRecordBuffer> record = m_listB[i];
            InsertImplicitParents(record);
        });
    return result && !m_readFailed;
}

bool ExportCollectHelper::InsertElement(IRecordBuffer* record, bool master) {
    const LONG id = RecordIdOf(record);
    // The gate for the whole collection: false means that nothing new was entered. It keeps files
    // from being counted twice and tells InsertLink not to queue an element again.
    if (id <= 0 || m_maps == nullptr || m_maps->KeyExists(m_allElements, std::to_string(id)))
        return false;
    // The value is the entity type, a blank and the master mark, such as "QEL.PART 1" for a
    // selected part and "QEL.PART 0" for one reached over a link.
    m_maps->SetValue(m_allElements, std::to_string(id),
                     EntityTypeOf(record) + (master ? " 1" : " 0"));
    VTL_DB_WD context(m_context);
    context.setIRecordBuffer(record);
    m_elementFolders.insert(context.getFolderName());
    // The result is not needed here, as history that cannot be read sets m_readFailed.
    InsertHistory(record);
    std::int64_t size = 0;
    if (const int files = GetFileSizes(record, size); files > 0) {
        m_filesCount += files;
        m_filesSize += size;
    }
    return true;
}

bool ExportCollectHelper::InsertLinks(IRecordBuffer* record, bool master) {
    if (RecordIdOf(record) <= 0)
        return false;
    const std::string recordType = EntityTypeOf(record);
    const std::u16string wideRecordType = platform::com::AnsiToWide(recordType);
    CObjectModel* model = m_session->GetObjectModel();
    std::vector<std::string> parentIds;
    std::vector<std::string> childIds;
    const auto listed = [&](const std::string& id) {
        for (const std::string& known : parentIds)
            if (known == id)
                return true;
        return false;
    };
    // Masters follow only the entity types chosen for the export, other elements the wider set in
    // the second map.
    m_maps->VisitCopy(master ? m_entityTypes : m_entityTypesAll, [&](const std::string& type,
                                                                     const std::string&) {
        const std::u16string wideType = platform::com::AnsiToWide(type);
        const int count = m_linkElement.CountRelationships(record, wideType.c_str());
        // A type the link table does not relate is not looked up in the type tree at all.
        if (count < 1)
            return;
        // True when the visited type is the record's own or lies below it. Relationships to such
        // types are followed only from the parent end, all others from both ends.
        const bool below = type == recordType ||
                           (model != nullptr &&
                            model->EntityTypeIsParentOf(recordType.c_str(), type.c_str(), false));
        for (int j = 0; j < count; ++j) {
            const WCHAR* wideId = m_linkElement.GetRelationshipId(record, wideType.c_str(), j);
            const std::string id = wideId != nullptr ? platform::com::WideToAnsi(wideId) : "";
            // An id counts once, so the first visited type that yields it decides whether it is
            // also searched from the child end.
            if (id.empty() || listed(id))
                continue;
            parentIds.push_back(id);
            if (!below)
                childIds.push_back(id);
        }
    });
    // No relationship to follow is a normal outcome and not a failure, hence true.
    if (parentIds.empty())
        return true;
    const std::string key = KeyOf(record);
    // The key goes into the criterion without quotes, so anything but a plain decimal number stops
    // here.
    if (!exchange::IsDecimalKey(key))
        return true;
    // With key 42, parent ids A and B and child id B, the criterion asks for rows with parent 42
    // and relationship A or B, or with child 42 and relationship B.
    std::string criterion =
        "(PARENT_QELKEY = " + key + " AND RELATIONSHIP_ID IN (" + IdList(parentIds) + "))";
    if (!childIds.empty())
        criterion +=
            " OR (CHILD_QELKEY = " + key + " AND RELATIONSHIP_ID IN (" + IdList(childIds) + "))";
    for (const CComPtr<IRecordBuffer>& row : XrefRows(criterion)) {
        CComPtr<IRecordBuffer> other;
        const bool added = InsertLink(record, row, master, other);
        if (!master)
            continue;
        // A row that is already listed leaves the other end unset. It is fetched here so that the
        // structure below it is still examined.
        if (!added)
            other = GetIdentityRecord(OtherKey(row, key));
        if (other == nullptr)
            continue;
        const std::string otherType = EntityTypeOf(other);
        // The map's value is a switch: only types entered with exactly "1" have their structure
        // followed.
        const char* marked = m_maps->GetValue(m_entityTypes, otherType);
        if (marked == nullptr || std::string_view(marked) != "1")
            continue;
        const std::u16string wideOther = platform::com::AnsiToWide(otherType);
        // Asks for relationships of the type to itself, as a structure needs. Of several, only the
        // first one's id is used.
        if (m_linkElement.CountRelationships(other, wideOther.c_str()) < 1)
            continue;
        const WCHAR* id = m_linkElement.GetRelationshipId(other, wideOther.c_str(), 0);
        if (id != nullptr)
            InsertStructure(other, platform::com::WideToAnsi(id), master);
    }
    return true;
}

bool ExportCollectHelper::InsertLink(IRecordBuffer* element, IRecordBuffer* row, bool master,
                                     CComPtr<IRecordBuffer>& otherEnd) {
    // Cleared first, so that a caller reading it after a false result finds null and not the
    // element of an earlier row.
    otherEnd.Release();
    const std::string rowId = base::TrimmedText(SubstituteFor(row, "#(RECID)"));
    if (rowId.empty() || rowId == "0" || m_maps->KeyExists(m_allXrefs, rowId))
        return false;
    // Entered before the other end is looked up, so the row stays in the export when its element
    // is missing. The result is true in that case as well, with the other end null.
    m_maps->SetValue(m_allXrefs, rowId, "XREF_ELEMENT 0");
    const std::string other = OtherKey(row, KeyOf(element));
    const CComPtr<IRecordBuffer> found = GetIdentityRecord(other);
    otherEnd = found;
    if (found == nullptr) {
        builtins::LogCallLine(7111, m_session, &m_context,
                              "Cannot get Record with QELKEY %s out of IdentityFolder!",
                              other.c_str());
        return true;
    }
    // Only elements that are new to the list are queued, so one reached over many links is handled
    // once.
    if (InsertElement(found, false)) {
        m_listB.push_back(found);
        if (master)
            m_listA.push_back(found);
    }
    return true;
}

void ExportCollectHelper::InsertStructure(IRecordBuffer* record, const std::string& relationshipId,
                                          bool master) {
    // Each level is a frame of the rows still to handle below one element; a row new to the
    // link map opens the frame of its child, so the order is that of a descent row by row.
    struct Frame {
        CComPtr<IRecordBuffer> element;
        Records rows;
        std::size_t next = 0;
    };
    // Looks downwards only: rows that have the element as parent, limited to the one relationship.
    // An element without a decimal key has no rows and its frame ends at once.
    const auto rowsBelow = [&](IRecordBuffer* element) {
        const std::string key = KeyOf(element);
        if (!exchange::IsDecimalKey(key))
            return Records();
        return XrefRows("PARENT_QELKEY = " + key +
                        " AND RELATIONSHIP_ID = " + subst_sql_literal(relationshipId));
    };
    std::vector<Frame> frames;
    frames.push_back({record, rowsBelow(record)});
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next >= frame.rows.size()) {
            frames.pop_back();
            continue;
        }
        // Row and element are taken as own references and the index is advanced before anything is
        // pushed, because push_back can move the frames and leave the reference to the current one
        // dangling.
        const CComPtr<IRecordBuffer> row = frame.rows[frame.next++];
        const CComPtr<IRecordBuffer> element = frame.element;
        CComPtr<IRecordBuffer> child;
        // A row already in the link list opens no frame, which ends cycles: with rows A to B and B
        // to A, the descent enters both and stops when A to B comes up again.
        if (InsertLink(element, row, master, child) && child != nullptr)
            frames.push_back({child, rowsBelow(child)});
    }
}

void ExportCollectHelper::InsertImplicitParents(IRecordBuffer* record) {
    const std::string key = KeyOf(record);
    if (!exchange::IsDecimalKey(key))
        return;
    // An installation whose elements have no implicit parents defines no such function.
    VTL_DB_WD context(m_context);
    context.setIRecordBuffer(record);
    if (!m_session->FunctionExists(&context, "GetExportImplicitParentQelkeys"))
        return;
    // The function answers with white-space separated keys, so "12 15.5" names two parents.
    const std::string words = SubstituteFor(record, "#(call GetExportImplicitParentQelkeys)");
    for (const std::string& word : exchange::WordsOf(words)) {
        // A word that is no decimal key is not looked up and is logged like a parent that cannot
        // be found.
        const CComPtr<IRecordBuffer> parent =
            exchange::IsDecimalKey(word) ? GetIdentityRecord(word) : nullptr;
        if (parent == nullptr) {
            builtins::LogCallLine(7111, m_session, &m_context,
                                  "Cannot get Record with QELKEY %s out of IdentityFolder!",
                                  word.c_str());
            continue;
        }
        // The parent is entered only if a link row joins it to this element. It is passed to
        // InsertLink as the near end, so the far end resolved there is the element itself.
        for (const CComPtr<IRecordBuffer>& row :
             XrefRows("PARENT_QELKEY = " + word + " AND CHILD_QELKEY = " + key)) {
            InsertElement(parent, false);
            CComPtr<IRecordBuffer> child;
            InsertLink(parent, row, false, child);
        }
    }
}

// The result tells whether a history folder was queried, not whether reading succeeded; a failed
// read is kept in m_readFailed.
bool ExportCollectHelper::InsertHistory(IRecordBuffer* record) {
    std::string folderName = base::TrimmedText(SubstituteFor(record, "#(ETYPE HistoryFolder)"));
    if (folderName.empty()) {
        // The fallback follows the element's own type: a part reached from a document keeps
        // the history of parts.
        const std::string type = EntityTypeOf(record);
        CObjectModel* model = m_session->GetObjectModel();
        const auto below = [&](const char* root) {
            return type == root ||
                   (model != nullptr && model->EntityTypeIsParentOf(root, type.c_str(), false));
        };
        if (type.empty())
            return false;
        if (below("QEL.DOC"))
            folderName = "HISTORY_DOCUMENT";
        else if (below("QEL.PART"))
            folderName = "HISTORY_PART";
        else
            return false;
    }
    CComPtr<IVantrelFolder> folder;
    // Taken before the folder is opened, so that a change afterwards shows that the database
    // failed during this very call.
    const std::uint64_t failures = m_session->GetDatabaseFailureCount();
    if (FAILED(m_session->GetFolder(CComBSTR(std::string_view(folderName)), &folder)) ||
        folder == nullptr) {
        // A history folder the installation does not have leaves the history out; one whose
        // opening the database failed is history that cannot be read.
        if (m_session->GetDatabaseFailureCount() != failures)
            ReadFailed("the history folder " + folderName);
        return false;
    }
    CComPtr<IVantrelSelection> selection;
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr) {
        ReadFailed("the history folder " + folderName);
        return false;
    }
    // History belongs to the element's IDENT, not to its QELKEY.
    const std::string criterion = "IDENT = " + subst_sql_literal(FieldText(record, u"IDENT"));
    LONG count = 0;
    // Noted before the query, so a folder is named even when it holds no history for this element.
    m_historyFolders.insert(folderName);
    // History that cannot be read (the reason logged by the selection) is not left out of the
    // package: the collection fails.
    if (FAILED(selection->ClearCriteria()) ||
        FAILED(selection->And(CComBSTR(std::string_view(criterion)))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count))) {
        m_readFailed = true;
        return true;
    }
    for (LONG position = 0; position < count; ++position) {
        LONG id = 0;
        if (FAILED(selection->GetRecId(position, &id))) {
            m_readFailed = true;
            return true;
        }
        if (id > 0)
            m_maps->SetValue(m_allHistory, std::to_string(id), folderName + " 0");
    }
    return true;
}

CComPtr<IRecordBuffer> ExportCollectHelper::GetIdentityRecord(const std::string& qelkey) {
    // The key is built into the query text below, so other words are answered with null before any
    // query runs.
    if (!exchange::IsDecimalKey(qelkey))
        return nullptr;
    const std::string where =
        "@(Where \"db=ELEMENT\" \"QELKEY=" + qelkey + "\" #(ETYPE IdentityFolder) #(RECID))";
    const SubstitutionResult substituted =
        m_session->SubstituteFunctions(&m_context, where.c_str());
    if (substituted.failed()) {
        ReadFailed("the identity record of the element " + qelkey);
        return nullptr;
    }
    // The answer is expected as two words, the identity folder and the record id. Fewer mean that
    // there is no such record, which is logged but does not fail the collection.
    const std::vector<std::string> words =
        exchange::WordsOf(substituted.textOr(std::nullopt).value_or(""));
    if (words.size() < 2) {
        char* type = m_context.getEntityType();
        builtins::LogCallLine(7110, m_session, &m_context,
                              "Error in getting #(ETYPE IdentityFolder) for EntityType %s!",
                              type != nullptr ? type : "");
        str_free(&type);
        return nullptr;
    }
    // A record id is a positive number of 32 bits; a longer one names no record.
    std::int64_t id = 0;
    CComPtr<IVantrelFolder> folder;
    if (!int64_from_text(words[1].c_str(), id) || id <= 0 || id > INT32_MAX ||
        FAILED(m_session->GetFolder(CComBSTR(std::string_view(words[0])), &folder)) ||
        folder == nullptr)
        return nullptr;
    CComPtr<IRecordBuffer> record;
    // The direct way by record id is tried first; if it yields nothing, the folder is searched by
    // key.
    if (SUCCEEDED(folder->GetRecordAtRecId(static_cast<LONG>(id), &record)) && record != nullptr)
        return record;
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    // Emptied so that the search below fills a pointer that holds nothing.
    record.Release();
    // A search that finds no row is no failure and leads to a null result; a row that was counted
    // but cannot be read is one.
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->And(CComBSTR(std::string_view("QELKEY=" + qelkey)))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)) ||
        (count > 0 && (FAILED(selection->GetRecordAt(0, &record)) || record == nullptr))) {
        ReadFailed("the identity record of the element " + qelkey);
        return nullptr;
    }
    return record;
}

int ExportCollectHelper::GetFileSizes(IRecordBuffer* record, std::int64_t& sizeSum) {
    sizeSum = 0;
    CComPtr<IVantrelFolder> folder;
    LONG field = -1;
    // A folder without the field FILE_TYPE holds no files, so its records are not asked for
    // containers.
    if (record == nullptr || FAILED(record->get_Folder(&folder)) || folder == nullptr ||
        FAILED(folder->GetFieldNo(CComBSTR(u"FILE_TYPE"), &field)) || field < 0)
        return 0;
    int files = 0;
    // Asks for containers 0 to 9 in turn; an empty one does not end the loop, as later ones may be
    // filled.
    for (int n = 0; n < 10; ++n) {
        // The container's path is read as it stands and measured directly: it is not
        // substituted again, and sizes past 2 GiB count whole.
        std::string path = base::TrimmedText(
            SubstituteFor(record, ("#(DTY:CONTAINER" + std::to_string(n) + ")").c_str()));
        if (path.empty())
            continue;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        std::error_code error;
        const std::uintmax_t size =
            std::filesystem::file_size(platform::os::DiskPath(path.c_str()), error);
        // Missing, unreadable and empty files are left out of both figures without failing the
        // export: sizes 100, 0 and 250 give 2 files and 350 bytes.
        if (error || size == 0)
            continue;
        ++files;
        sizeSum += static_cast<std::int64_t>(size);
    }
    return files;
}

ExportCollectHelper::Records ExportCollectHelper::XrefRows(const std::string& criterion) {
    // Links that cannot be read are not "no links": the collection fails.
    const auto failed = [&] {
        ReadFailed("the links where " + criterion);
        return Records();
    };
    // Opened by the first call that needs it and kept in the member for the queries that follow.
    if (m_xrefFolder == nullptr &&
        (FAILED(m_session->GetFolder(CComBSTR(u"XREF_ELEMENT"), &m_xrefFolder)) ||
         m_xrefFolder == nullptr))
        return failed();
    CComPtr<IVantrelSelection> selection;
    LONG count = 0;
    if (FAILED(m_xrefFolder->CreateSelection(&selection)) || selection == nullptr ||
        FAILED(selection->ClearCriteria()) ||
        FAILED(selection->And(CComBSTR(std::string_view(criterion)))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        return failed();
    Records rows;
    // All rows are read before the first is handled, and one unreadable row discards the rest: the
    // caller gets no rows and m_readFailed is set.
    for (LONG position = 0; position < count; ++position) {
        CComPtr<IRecordBuffer> row;
        if (FAILED(selection->GetRecordAt(position, &row)) || row == nullptr)
            return failed();
        rows.push_back(row);
    }
    return rows;
}
