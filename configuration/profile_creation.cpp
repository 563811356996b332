// CProfileManager::CreateProfile: the registration row of a new profile, written in a
// transaction of its own that holds the database's write lock from its start.
#include "configuration/profile_manager.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/hresult_check.h"
#include "configuration/configuration_texts.h"
#include "configuration/profile_registrations.h"
#include "database/configuration_commands.h"
#include "platform/ado/connection.h"
#include "platform/com/error_info.h"
#include "platform/os/debug_output.h"

#include <algorithm>

namespace {

constexpr int kRegistrationProfile = 1;
constexpr int kFirstNumber = 2;

// The error-log code of a profile that cannot be registered.
constexpr int kProfileNotCreated = 11016;

// The calling thread's COM error (description, help file, source) on the debugger output and in
// the database error log; the code when there is none. Never the connection string: it holds the
// password. The error stays the thread's, so that the login's caller can tell why (a lock another
// program holds, a key range used up, say).
void ReportFailure(const std::string& name, long hr) {
    CComPtr<IErrorInfo> info;
    std::string text = "CProfileManager::CreateProfile(" + name + ") failed: ";
    if (GetErrorInfo(0, &info) == S_OK && info) {
        SetErrorInfo(0, info);
        CComBSTR description, helpFile, source;
        info->GetDescription(&description);
        info->GetHelpFile(&helpFile);
        info->GetSource(&source);
        text += description.ToAnsi() + " (help file: " + helpFile.ToAnsi() +
                ", source: " + source.ToAnsi() + ")";
    } else {
        text += base::FormatTextF("error 0x%08lX", static_cast<unsigned long>(hr));
    }
    OutputDebugStringA((text + "\n").c_str());
    dw_errplog(kProfileNotCreated, "%s", text.c_str());
}

} // namespace

bool CProfileManager::CreateProfile(const std::string& name, int number) {
    std::string upper = name;
    base::ansi_upper(upper);
    _ConnectionPtr connection;
    bool inTransaction = false;
    try {
        HResultCheck hr;
        hr = connection.CreateInstance("ADODB.Connection");
        hr = connection->put_CommandTimeout(m_commandTimeout);
        hr = connection->raw_Open(m_connectionString, CComBSTR(u""), CComBSTR(u""),
                                  adOptionUnspecified);
        CGenerateQelKeyCommand key;
        key.Prepare(connection);
        CInsertCommand insert(m_tableName);
        insert.Prepare(connection);
        // The write lock is taken here, before anything is read: a second creator waits until
        // this one has committed and then reads what it wrote.
        LONG level = 0;
        hr = connection->raw_BeginTrans(&level);
        inTransaction = true;

        const std::vector<configuration::ProfileRegistration> rows =
            configuration::ReadProfileRegistrations(m_connectionString, m_tableName, connection);
        const auto sameName = [&upper](const configuration::ProfileRegistration& row) {
            return row.name == upper;
        };
        const auto registered = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
            return sameName(row) && row.fault.empty();
        });
        const auto unusable = std::find_if(rows.begin(), rows.end(), sameName);
        if (registered == rows.end() && unusable != rows.end()) {
            configuration::ReportUnregistered(*unusable);
            hr = connection->raw_RollbackTrans();
            return false;
        }
        if (registered != rows.end()) {
            // Another session registered the profile meanwhile: its number stands.
            number = registered->number;
            hr = connection->raw_RollbackTrans();
        } else {
            int highest = 0;
            bool taken = false;
            for (const configuration::ProfileRegistration& row : rows) {
                if (!row.fault.empty())
                    continue;
                highest = std::max(highest, row.number);
                taken = taken || row.number == number;
            }
            if (taken || number < kFirstNumber)
                number = std::max(highest + 1, kFirstNumber);
            short exists = 0;
            const double qelkey =
                key.Execute(exists, configuration::kNoParentKey, upper, kRegistrationProfile);
            // The rows read above show no registration of the name, so the key must be new.
            if (exists != 0 || !(qelkey > 0))
                throw static_cast<long>(E_FAIL);
            insert.Execute(qelkey, kRegistrationProfile, "A", upper, std::to_string(number),
                           configuration::kNoParentKey);
            hr = connection->raw_CommitTrans();
        }
        inTransaction = false;
    } catch (long hr) {
        ReportFailure(upper, hr);
        if (inTransaction)
            connection->raw_RollbackTrans();
        return false;
    }
    AddProfile(upper, number, true);
    return true;
}
