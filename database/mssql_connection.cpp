#include "database/mssql_connection.h"

#include "base/error_log.h"
#include "platform/ado/recordset.h"
#include "session/vantrel_user.h"

namespace {

// The catalogue property that tells an object of the kind; null for any other kind.
const char* ObjectProperty(int kind) {
    switch (kind) {
    case CConnectionBase::kObjectTable:
        return "IsUserTable";
    case CConnectionBase::kObjectView:
        return "IsView";
    case CConnectionBase::kObjectProcedure:
        return "isProcedure";
    }
    return nullptr;
}

// The name inside an N'...' literal: single quotes doubled, so that a name cannot end the
// literal.
std::string LiteralText(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + 4);
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted;
}

} // namespace

int CMSSqlConnection::ObjectExists(CVANTRELUser* session, _Connection* connection,
                                   const std::string& name, int kind) {
    _RecordsetPtr records;
    try {
        // A kind without a property leaves the statement empty; the server refuses it.
        std::string statement;
        if (const char* property = ObjectProperty(kind))
            statement = "select id from sysobjects where id = object_id(N'[" + LiteralText(name) +
                        "]') and OBJECTPROPERTY(id, N'" + property + "') = 1";
        if (connection == nullptr)
            _com_issue_error(E_POINTER);
        records = connection->Execute(CComBSTR(statement), nullptr, adCmdText);
        const bool empty = records->GetEOF() && records->GetBOF();
        records->Close();
        return empty ? 0 : 1;
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, 2115);
    } catch (...) {
    }
    return 0;
}

int CMSSqlConnection::MapNativeError(int nativeError) {
    struct Mapping {
        int native;
        int code;
    };
    static constexpr Mapping kMappings[] = {
        {0, 0},       {233, 100},   {515, 101},   {530, 102},   {547, 102},
        {2601, 103},  {2627, 104},  {3604, 105},  {3605, 106},  {8115, 107},
        {50001, 300}, {50002, 301}, {50003, 302}, {50100, 700}, {50120, 702},
    };
    for (const Mapping& m : kMappings)
        if (m.native == nativeError)
            return m.code;
    if (nativeError >= 50101 && nativeError <= 50110)
        return 701;
    if (nativeError >= 50200 && nativeError <= 50208)
        return 800 + (nativeError - 50200);
    dw_errplog(2127, "Unspecified Error; Native-Code=%d", nativeError);
    return -1;
}

void CMSSqlConnection::GetSchemaOwner(std::string& owner) {
    owner = "dbo";
}
