// One SQL statement or stored procedure of a script, run on a temporary connection of the
// context's folder's connection handle (a statement without a folder on the default connection);
// the connection is closed when the call ends.
#include "session/vantrel_user.h"

#include "base/heap_text.h"
#include "database/connection_factory.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// The folder the context names, or null.
CVantrelFolder* ContextFolder(CVANTRELUser& session, VTL_DB_WD* context) {
    if (context == nullptr)
        return nullptr;
    const char* name = context->getFolderName();
    return *name != '\0' ? session.GetFolderByName(name) : nullptr;
}

bool MakeLive(CVantrelConnection& connection) {
    return connection.IsConnected() || connection.Reconnect();
}

// What run makes of a live connection of the context's folder; null when the context names no
// folder or its connection cannot be made live.
template <class Run> char* OnFolderConnection(CVANTRELUser& session, VTL_DB_WD* context, Run run) {
    CVantrelFolder* folder = ContextFolder(session, context);
    if (folder == nullptr)
        return nullptr;
    CVantrelConnection connection(&session, folder->GetConnectionHandle());
    if (!MakeLive(connection))
        return nullptr;
    return run(connection);
}

// The procedure's result text, or null when it failed or gave an empty text.
char* ResultText(HRESULT hr, const CComBSTR& result) {
    if (hr != S_OK || result.Length() == 0)
        return nullptr;
    return str_dup(platform::com::BstrToAnsi(result).c_str());
}

} // namespace

int CVANTRELUser::ExecuteSQLCommand(VTL_DB_WD* context, const char* statement) {
    try {
        if (statement == nullptr || *statement == '\0')
            return -1;
        const bool namesFolder = context != nullptr && *context->getFolderName() != '\0';
        CVantrelFolder* folder = namesFolder ? ContextFolder(*this, context) : nullptr;
        if (namesFolder && folder == nullptr)
            return -1;
        CVantrelConnection connection =
            folder != nullptr ? CVantrelConnection(this, folder->GetConnectionHandle())
                              : CVantrelConnection(this, database::kDefaultConnectionName);
        if (!MakeLive(connection))
            return -1;
        return connection.ExecuteSQLCommand(CComBSTR(std::string_view(statement))) == S_OK ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

char* CVANTRELUser::ExecStoredProcedure(VTL_DB_WD* context, const char* callText) {
    try {
        if (callText == nullptr || *callText == '\0')
            return nullptr;
        return OnFolderConnection(*this, context, [&](CVantrelConnection& connection) -> char* {
            const std::string_view call(callText);
            const CComBSTR text(call);
            CComBSTR result;
            if (call.starts_with("qel_part_structstl") || call.starts_with("qel_part_sumstl"))
                return ResultText(connection.ExecuteStoredProc(text, result), result);
            if (call.starts_with("qel_recursive_check"))
                return ResultText(connection.ExecRecursiveCheckProc(text, result), result);
            if (call.starts_with("qel_generate_qelkey")) {
                // Unqualified, the name finds the key procedure of the connection's current
                // catalog on both servers; qualified by the catalog it would name a schema on MS
                // SQL.
                const double key = connection.GetNewQELKEY(CComBSTR(u""));
                // A failed key generation gives no key text.
                if (key < 0)
                    return nullptr;
                char number[64];
                std::snprintf(number, sizeof number, "%f", key);
                return str_dup(number);
            }
            return ResultText(connection.ExecuteStoredProcDirect(text, result), result);
        });
    } catch (...) {
        return nullptr;
    }
}

ReadResult<std::string>
CVANTRELUser::ExecStoredFunction(VTL_DB_WD* context, const std::string& name,
                                 const std::vector<std::string>& arguments) {
    using Result = ReadResult<std::string>;
    try {
        CVantrelFolder* folder = name.empty() ? nullptr : ContextFolder(*this, context);
        if (folder == nullptr)
            return Result::Failed();
        CVantrelConnection connection(this, folder->GetConnectionHandle());
        if (!MakeLive(connection))
            return Result::Failed();
        std::vector<CComVariant> values;
        std::string call = name + "(";
        for (const std::string& argument : arguments) {
            values.emplace_back(std::string_view(argument));
            call += (values.size() > 1 ? "," : "") + argument;
        }
        call += ")";
        CComBSTR result;
        if (connection.ExecuteStoredProcWith(name, values, call, result) != S_OK)
            return Result::Failed();
        return Result::Of(platform::com::BstrToAnsi(result));
    } catch (...) {
        return Result::Failed();
    }
}
