#pragma once
// What the session offers lower rooms of its data: the database access and connection list, the
// stored procedures of scripts, the statuses, element links and replication state it owns, the
// event log, its cache of document keys by file path, and the current XML export data document.
// Implemented by the session.

#include "interfaces/read_result.h"
#include "platform/com/bstr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CConnectionList;
class CDatabaseAccessItem;
class IExportXmlDoc;
class IRelationshipTypes;
class IReplicationState;
class LinkElement;
struct IRecordBuffer;
class ISubstStatus;
struct RelationshipTypeEntry;
struct VTL_DB_WD;

// The ids of the built-in events of the event log.
struct LogEvent {
    enum BuiltIn {
        kLogin = 1,
        kLogout = 2,
        kFileOpen = 3,
        kFileDownload = 4,
        kFileSaveAs = 5,
        kFileDelete = 6,
        kDbInsert = 7,
        kDbUpdate = 8,
        kDbDelete = 9,
        kExport = 10,
        kImport = 11,
        kExportFile = 12,
        kImportFile = 13,
        kChangeStatus = 14,
    };
};

class ISessionData {
public:
    virtual CDatabaseAccessItem& GetDatabaseAccessItem() = 0;
    // The connection list, with this session recorded as its owner.
    virtual CConnectionList& GetConnectionHandles() = 0;
    // The session's relationship definitions, read on first use.
    virtual IRelationshipTypes* GetRelationshipTypes() = 0;
    // The session's element-linking object, living as long as the session.
    virtual LinkElement& GetLinkElement() = 0;
    // Reads RELATIONSHIP_TYPE on a temporary default connection into a new terminated array;
    // false (entries null) when the connection cannot be made or the read fails.
    virtual bool ReadLinkTable(std::unique_ptr<RelationshipTypeEntry[]>& entries) = 0;
    // A stored procedure of a script on a temporary connection of the context's folder: its result
    // as a new heap text (str_free); null for an empty call, no folder or connection, a failure or
    // an empty result.
    virtual char* ExecStoredProcedure(VTL_DB_WD* context, const char* callText) = 0;
    // A stored function named apart from its arguments, each bound to its parameter as it is, so
    // that a comma, quote or parenthesis inside a value stays part of it: its result text (empty
    // for an empty result); failed for an empty name, no folder or connection, or a failure (the
    // failure logged), which is no empty result.
    virtual ReadResult<std::string>
    ExecStoredFunction(VTL_DB_WD* context, const std::string& name,
                       const std::vector<std::string>& arguments) = 0;
    // One statement of a script on a temporary connection of the context's folder, or of the
    // default connection when the context names no folder: 0, or -1 for an empty statement, a
    // folder or connection that cannot be had, or a refused statement.
    virtual int ExecuteSQLCommand(VTL_DB_WD* context, const char* statement) = 0;
    // The bulk load of one export data file with its mapping schema through the default
    // connection's bulk-import script: the script function's result; -1 when the connection has
    // no handle.
    virtual int RunImportCommand(const char* dataFile, const char* schemaFile) = 0;
    // The session's status definitions as the substitutions ask them; never null.
    virtual ISubstStatus* GetStatus() = 0;
    // The replication-state object; null only once the session has ended.
    virtual IReplicationState* GetReplicationInfo() const = 0;
    // Writes one row of the event log for the event (LogEvent::BuiltIn or a registered id), taking
    // over the record of the context when it has one: 0 written; 1 disabled or a row is being
    // written; -1 logging is off; -2 no record buffer; -3 the insert failed.
    // A row the database refuses (-3) is written to the error log with the reason.
    [[nodiscard]] virtual int WriteLog(VTL_DB_WD* context, int eventId, const char* text) = 0;
    // WriteLog for an event by name (case counts): a new name becomes a new event (ids from 2001).
    [[nodiscard]] virtual int LogWrite(VTL_DB_WD* context, const char* eventName,
                                       const char* text) = 0;
    // True while a log row is being written: record writes then write no log rows of their own.
    virtual bool IsWritingLog() const = 0;
    // True when rows of the event (LogEvent::BuiltIn or a registered id) are written.
    virtual bool IsLogEventEnabled(int eventId) const = 0;
    // The session's current XML export data document, or null before the first; it stays current,
    // also once closed, until the next one replaces it.
    virtual IExportXmlDoc* GetExportXmlDoc() = 0;
    // Deletes the current document (its file ends without the closing tags) and makes a new one
    // for the file, which writes its head and becomes current: the new document.
    virtual IExportXmlDoc* NewExportXmlDoc(const char* fileName) = 0;

    // The relationship ids that the session's link table allows between the record's entity type
    // (as parent) and the child entity type, separated by blanks, each once, those of an exact fit
    // first: a new BSTR (SysFreeString), null when none fits or the record's type is unknown.
    virtual BSTR GetRelationshipIds(IRecordBuffer* record, const WCHAR* childType) = 0;
    // The session's cache of document keys by file path: the text is upper-cased and loses its
    // trailing blanks before use. FindCachedKey: true and the key when present. CacheKey stores
    // the key without its trailing blanks, replacing an entry of the same text; RemoveCachedKey
    // removes the text's entry when there is one.
    virtual bool FindCachedKey(const std::string& text, std::string& key) const = 0;
    virtual void CacheKey(const std::string& text, const std::string& key) = 0;
    virtual void RemoveCachedKey(const std::string& text) = 0;

protected:
    ~ISessionData() = default;
};
