/*
 * Finds out what a database object name stands for and makes the matching definition object.
 * NewCDBObjDef asks ObjectIsView, which looks the name up over the folder's connection, and builds
 * a view or a base table definition from the answer. The shared methods split names with
 * CRemoteDBUtils against the connection's own server and database, fetch new keys and step through
 * conditions. The methods that return a status catch exceptions, report them and return a failure
 * value; the constructor and DropServerAndDatabase let them through.
 */
#include "database/db_obj_def.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "database/caught_report.h"
#include "database/connection_base.h"
#include "database/db_obj_def_basetable.h"
#include "database/db_obj_def_view.h"
#include "database/db_trace.h"
#include "database/remote_db_utils.h"
#include "database/vantrel_connection.h"
#include "interfaces/db_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"
#include "script/qel_token.h"

#include <charconv>

using database::ReportCaught;

namespace {

// Tests the length first, so a longer word that begins with "and" does not count as the operator.
bool IsAnd(QEL_TOKEN& scanner) {
    const char* token = scanner.current();
    return scanner.length() == 3 && (token[0] == 'A' || token[0] == 'a') &&
           (token[1] == 'N' || token[1] == 'n') && (token[2] == 'D' || token[2] == 'd');
}

bool IsQuote(QEL_TOKEN& scanner) {
    return scanner.length() == 1 && scanner.current()[0] == '\'';
}

// The value with five decimals and a point, whatever the thread's locale.
std::string KeyText(double value) {
    // The largest double has 309 digits before the point; with sign, point and five decimals that
    // makes 316 characters, so the conversion cannot run out of room. The value 42 gives
    // "42.00000".
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    // to_chars writes no terminating zero, so the end must come from written.ptr.
    return std::string(text, written.ptr);
}

} // namespace

CDBObjDef::CDBObjDef(const CComBSTR& name, IDBFolder* folder) : m_name(name), m_folder(folder) {
    // A null copy of a non-null name means that memory ran out, whereas a name that was null from
    // the start is accepted. The exception is a plain long, which a handler for std::exception
    // does not catch.
    if (name.m_str != nullptr && m_name.m_str == nullptr)
        throw static_cast<long>(E_OUTOFMEMORY);
}

ISession* CDBObjDef::GetUser() const {
    return m_folder ? m_folder->GetUser() : nullptr;
}

int CDBObjDef::GetTraceFlags() const {
    return m_folder ? m_folder->GetTraceFlags() : 0;
}

// The caller owns the new handle. Without a folder it is made with a null session and the index
// -1.
std::unique_ptr<CVantrelConnection> CDBObjDef::NewConnection() const {
    return std::make_unique<CVantrelConnection>(GetUser(),
                                                m_folder ? m_folder->GetConnectionHandle() : -1);
}

// Rewrites the stored name in place: owner "dbo" and object "T" give "dbo.T". With an empty owner
// the result is just "T", without a leading dot. The server and database parts are lost for later
// calls.
void CDBObjDef::DropServerAndDatabase() {
    const std::unique_ptr<CVantrelConnection> connection = NewConnection();
    const std::string written = m_name.ToAnsi();
    const CRemoteDBUtils parts(written.c_str(), connection->GetDatabaseName().c_str(),
                               connection->GetServerName().c_str());
    const std::string rewritten = empty_str(parts.GetOwner())
                                      ? parts.GetObjectName()
                                      : parts.GetOwner() + "." + parts.GetObjectName();
    m_name = CComBSTR(std::string_view(rewritten));
}

// Returns 0 with the key as text, or -1 with the key unchanged. The name's owner part is passed
// on, and the caller's connection decides which database issues the key.
int CDBObjDef::GetQELKEY(CVantrelConnection& connection, CComBSTR& key) {
    try {
        const std::string name = m_name.ToAnsi();
        const CRemoteDBUtils parts(name.c_str(), connection.GetDatabaseName().c_str(),
                                   connection.GetServerName().c_str());
        if (parts.IsRemote(name.c_str()) && (GetTraceFlags() & 0x4000) != 0)
            DBTrace("Get QELKEY from Server " + parts.GetServer() + "; DatabaseDB " +
                    parts.GetDatabase());
        const double value = connection.GetNewQELKEY(CComBSTR(std::string_view(parts.GetOwner())));
        if (value < 0)
            return -1;
        key = CComBSTR(std::string_view(KeyText(value)));
        return 0;
    } catch (...) {
        ReportCaught(GetUser(), 2143, "Unhandled Exception in CDBObjDef::GetQELKEY");
        return -1;
    }
}

// Moves the scanner just past the next AND that is outside quotes. From A in "A = 'x and y' AND B
// = 2" it passes over the quoted text and stops on B. It also returns 1 when the text ends first,
// so callers must test the scanner's length to see the end; 0 means an exception.
int CDBObjDef::GetNextField(QEL_TOKEN& scanner) {
    try {
        // The current token is passed over unexamined, so the scanner must not stand on an opening
        // quote, or the quoting would be read the wrong way round.
        scanner.next();
        while (scanner.length() != 0 && !IsAnd(scanner)) {
            if (IsQuote(scanner)) {
                do
                    scanner.next();
                while (scanner.length() != 0 && !IsQuote(scanner));
            }
            // Steps past an ordinary token or, after the inner loop, past the closing quote;
            // otherwise that quote would be taken for an opening one.
            scanner.next();
        }
        if (IsAnd(scanner))
            scanner.next();
        return 1;
    } catch (...) {
        ReportCaught(GetUser(), 2130, "CDBObjDef::GetNextField");
        return 0;
    }
}

BOOL CDBObjDef::CheckRecbuf4BasetabAndKey(IRecordBuffer* record, const std::string& baseTable,
                                          const std::string& key) {
    try {
        // Asked first, so neither the record nor the key conversion is touched for a table outside
        // this definition.
        if (!BaseTableInViewDef(baseTable))
            return FALSE;
        if (record == nullptr)
            return FALSE;
        CComBSTR keyWhere;
        record->get_KeyWhere(&keyWhere);
        std::string folderKey;
        // The key belongs to the base table, while the record's condition is written in the
        // folder's terms, so it is converted before the search.
        ConvertKey(baseTable, key, folderKey);
        return keyWhere.ToAnsi().find(folderKey) != std::string::npos ? TRUE : FALSE;
    } catch (...) {
        ReportCaught(GetUser(), 2078, "Unhandled Exception in CheckRecbuf4BasetabAndKey");
        return FALSE;
    }
}

// Returns 0 for a view and 1 for a table, so 0 is not a failure. -1 means an exception, -2 no
// folder, no connection or neither kind of object, and -3 an unreadable catalogue.
int CDBObjDef::ObjectIsView(const CComBSTR& name, IDBFolder* folder) {
    if (folder == nullptr)
        return -2;
    try {
        CVantrelConnection connection(folder->GetUser(), folder->GetConnectionHandle());
        const std::string text = name.ToAnsi();
        const CRemoteDBUtils parts(text.c_str(), connection.GetDatabaseName().c_str(),
                                   connection.GetServerName().c_str());
        if (!connection.Reconnect())
            return -2;
        // Only the object part is looked up; the folder's connection handle already determines the
        // database.
        const std::string object = parts.GetObjectName();
        // A view is looked for first: a view and a table of one name make a view.
        const int view = connection.ObjectExists(object, CConnectionBase::kObjectView);
        if (view == 1)
            return 0;
        // After a failed view lookup the table is not tried: table becomes -1 and the result -3.
        // Otherwise a view whose lookup failed could be reported by the table lookup alone.
        const int table = view < 0 ? -1 : connection.ObjectExists(object, CConnectionBase::kObjectTable);
        if (table == 1)
            return 1;
        // A catalogue that cannot be read tells nothing of the object.
        return table < 0 ? -3 : -2;
    } catch (...) {
        ReportCaught(folder->GetUser(), 2006, "Unhandled Exception in CDBObjDef::ObjectIsView");
        return -1;
    }
}

// The caller owns the result and must expect null. An empty name gives null without a log line,
// while each failed lookup writes one. An exception from a definition's constructor reaches the
// caller.
std::unique_ptr<CDBObjDef> NewCDBObjDef(const CComBSTR& name, IDBFolder* folder) {
    if (name.Length() == 0)
        return nullptr;
    switch (CDBObjDef::ObjectIsView(name, folder)) {
    case 0:
        return std::make_unique<CDBObjDefView>(name, folder);
    case 1:
        return std::make_unique<CDBObjDefBasetable>(name, folder);
    case -1:
        errplog(2120, "NewCDBObjDef: Object %s does not exist; check your configuration",
                name.ToAnsi().c_str());
        return nullptr;
    case -3:
        errplog(2121, "NewCDBObjDef: Object %s cannot be looked up: the database's catalogue "
                      "cannot be read",
                name.ToAnsi().c_str());
        return nullptr;
    // Takes -2, which also covers a null folder and a connection that could not be opened.
    default:
        errplog(2121, "NewCDBObjDef: Object %s is neither a View nor a Basetable",
                name.ToAnsi().c_str());
        return nullptr;
    }
}
