#pragma once
// ExportCollectHelper: gathers, for one export collection, every record to export from the
// selected (master) elements: the elements in their identity folders, their links (XREF_ELEMENT
// rows) to the chosen element types with the elements at the other ends, the structures below
// linked elements of types marked for it, the implicit parents a script function names, every
// element's history records, and the count and size of the elements' files. It fills three
// named maps (record id -> "name flag"): elements, links and history. Keys enter the database's
// criteria only as decimal numbers. Lives for one collection on the session's calling thread.

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class INamedMaps;
class LinkElement;
struct ISession;

class ExportCollectHelper {
public:
    // The context is copied; the maps are found by name in the session's registry when used.
    ExportCollectHelper(VTL_DB_WD* context, std::string entityTypes, std::string entityTypesAll,
                        LinkElement& linkElement, std::string allElements, std::string allXrefs,
                        std::string allHistory);
    virtual ~ExportCollectHelper();
    ExportCollectHelper(const ExportCollectHelper&) = delete;
    ExportCollectHelper& operator=(const ExportCollectHelper&) = delete;

    // Collects from the selection's records as masters, then the links of every collected
    // element and the implicit parents. False when the last phase met a record without id, or
    // when a read failed (a selected element, an identity record, links, history; logged 7112 or
    // by the selection): a collection that is not whole is none.
    bool Collect(IVantrelSelection* selection);
    // Adds the element (its history and files counted); false when it has no record id or is
    // collected already.
    bool InsertElement(IRecordBuffer* record, bool master);
    // Adds the element's links to the types of EntityTypes (master) or EntityTypesAll, with the
    // elements at their other ends; for a master also the structures below linked elements of a
    // type marked "1". False when the record has no record id.
    bool InsertLinks(IRecordBuffer* record, bool master);
    // Adds the link row and the element at its other end (to list B, and for a master to list A
    // as well): true when the row was new. The other end's identity record, looked up once, is
    // handed out (null when it cannot be found or the row was known).
    bool InsertLink(IRecordBuffer* element, IRecordBuffer* row, bool master,
                    CComPtr<IRecordBuffer>& otherEnd);
    // Adds the structure below the record along the relationship, level by level on a list of
    // its own (not the stack), each row once.
    void InsertStructure(IRecordBuffer* record, const std::string& relationshipId, bool master);
    // Adds the parents the script function GetExportImplicitParentQelkeys names for the record,
    // with the rows that link them to it.
    void InsertImplicitParents(IRecordBuffer* record);
    // Adds the history records of the element's IDENT from its type's history folder; false when
    // there is no history folder, or when it cannot be opened for a database failure (the
    // collection then fails, logged 7112).
    bool InsertHistory(IRecordBuffer* record);
    // The element's record in its identity folder; null when the key is no decimal number, the
    // element cannot be found, or its read failed (the collection then fails).
    CComPtr<IRecordBuffer> GetIdentityRecord(const std::string& qelkey);
    // The number of the record's files (container 0 to 9 of a document with FILE_TYPE) and the sum
    // of their sizes.
    int GetFileSizes(IRecordBuffer* record, std::int64_t& sizeSum);

    long GetElementCount() const;
    int GetFilesCount() const { return m_filesCount; }
    std::int64_t GetFilesSize() const { return m_filesSize; }
    std::string GetElementFolders() const { return JoinNames(m_elementFolders); }
    std::string GetHistoryFolders() const { return JoinNames(m_historyFolders); }
    // The names in text order, each followed by one blank.
    static std::string JoinNames(const std::set<std::string>& names);

private:
    using Records = std::vector<CComPtr<IRecordBuffer>>;

    // The text substituted in a copy of the caller's context holding the record.
    std::string SubstituteFor(IRecordBuffer* record, const char* text);
    // The record's QELKEY as a key text (trimmed); empty when it has none.
    std::string KeyOf(IRecordBuffer* record);
    // The rows of the XREF_ELEMENT folder that meet the criterion; none when they cannot all be
    // read (the collection then fails).
    Records XrefRows(const std::string& criterion);
    // Marks the collection as failed and logs what could not be read.
    void ReadFailed(const std::string& what);
    std::string EntityTypeOf(IRecordBuffer* record);

    VTL_DB_WD m_context;
    ISession* m_session;
    INamedMaps* m_maps;
    std::string m_entityTypes;
    std::string m_entityTypesAll;
    LinkElement& m_linkElement;
    std::string m_allElements;
    std::string m_allXrefs;
    std::string m_allHistory;
    Records m_listA;           // elements whose links to the EntityTypesAll types are followed
    Records m_listB;           // elements whose implicit parents are looked up
    bool m_readFailed = false; // a read failed: the collection is not whole
    int m_filesCount = 0;
    std::int64_t m_filesSize = 0;
    std::set<std::string> m_elementFolders;
    std::set<std::string> m_historyFolders;
    CComPtr<IVantrelFolder> m_xrefFolder; // opened on first use
};
