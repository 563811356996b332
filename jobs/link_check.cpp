/*
 * Asks a stored function of the database whether a new link already exists or would close a cycle,
 * and provides the named lock that keeps concurrent link creation apart. CheckLink passes the
 * values as typed parameters over its own connection and turns the one-character answer into a
 * result code; the readable call text goes along for the log. LinkLock derives its name from the
 * session's server and database and takes write access on construction. Neither uses the other:
 * the caller must take the lock before the check and hold it until the row is inserted, as
 * CreateLink does.
 */
#include "jobs/link_check.h"

#include "base/error_log.h"
#include "base/product_identity.h"
#include "database/database_access_item.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/current_error.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace jobs {

namespace {

constexpr const char* kProcedure = "qel_recursive_check521";
constexpr int kCheckLogCode = 3331;
constexpr int kVersionTextId = 2;

// The call as a script would write it, for the log and the trace.
std::string CallText(const LinkCheckValues& values) {
    // Keeps the order of the argument list in CheckLink, child before parent, so that the log
    // shows the call that was made. Child 12.00000 and parent 7.00000 give "('
    // ',12.00000,7.00000,...".
    return "#(YRQSFKT:" + std::string(kProcedure) + "(' '," + values.childKey + "," +
           values.parentKey + "," + values.relationshipId + "," + values.position + ",1))";
}

void LogFailure(ISession& session, const std::string& answer, const std::string& call) {
    errplog(kCheckLogCode,
            "___LinkElement, error in serverside Procedure %s \"%s\" (check compatiblity with "
            "%s %s)",
            kProcedure, answer.empty() ? "unknown error" : answer.c_str(),
            CProductIdentity::GetInstance()->GetFullTitle().c_str(),
            session.GetProductInfo(kVersionTextId).c_str());
    errplog(kCheckLogCode, "___LinkElement: %s", call.c_str());
}

// Case is folded, so spellings of a name that differ only in case share one lock. Processes
// exclude each other only while they compute the same hash. The unsigned loop variable keeps
// toupper defined for bytes above 127.
std::uint64_t NameHash(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (const unsigned char c : text) {
        hash ^= static_cast<unsigned char>(std::toupper(c));
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string LockName(ISession* session) {
    if (session == nullptr)
        return LinkLock::NameFor("", "");
    const CDatabaseAccessItem& access = session->GetDatabaseAccessItem();
    return LinkLock::NameFor(access.GetServerName(), access.GetDatabaseName());
}

} // namespace

int CheckLink(ISession* session, int connectionHandle, const LinkCheckValues& values) {
    if (session == nullptr)
        return kLinkCheckFailed;
    const std::string call = CallText(values);
    CComBSTR answer;
    // Stays a failure when no connection can be made, which leads to the same branch as a refused
    // call or an exception.
    HRESULT hr = E_FAIL;
    try {
        CVantrelConnection connection(session, connectionHandle);
        if (connection.IsConnected() || connection.Reconnect()) {
            const std::vector<CComVariant> arguments = {
                CComVariant(u" "),
                CComVariant(std::string_view(values.childKey)),
                CComVariant(std::string_view(values.parentKey)),
                CComVariant(std::string_view(values.relationshipId)),
                CComVariant(std::string_view(values.position)),
                CComVariant(LONG{1}),
            };
            hr = connection.ExecuteStoredProcWith(kProcedure, arguments, call, answer);
        }
    } catch (...) {
        hr = E_FAIL;
    }
    const std::string text = SUCCEEDED(hr) ? platform::com::BstrToAnsi(answer) : std::string();
    if (FAILED(hr)) {
        // The call did not run (a lock held past the time-out, a connection lost): the database's
        // reason, not the procedure's version, says why.
        const std::string reason = platform::com::CurrentErrorDescription();
        errplog(kCheckLogCode, "___LinkElement, serverside Procedure %s cannot be run: %s",
                kProcedure, reason.empty() ? "the database refused the call" : reason.c_str());
        errplog(kCheckLogCode, "___LinkElement: %s", call.c_str());
        return kLinkCheckFailed;
    }
    // The call ran, but only a single character is a verdict; longer text is logged as the
    // procedure's error message, an empty one as "unknown error".
    if (text.size() != 1) {
        LogFailure(*session, text, call);
        return kLinkCheckFailed;
    }
    if (text == "1")
        return kLinkExists;
    if (text == "2")
        return kLinkWouldCycle;
    return kLinkMayBeMade;
}

std::string LinkLock::NameFor(const std::string& server, const std::string& database) {
    char name[40];
    // The line break keeps the two names apart: "AB" with "C" and "A" with "BC" hash differently.
    // Prefix, 16 digits and terminator take 27 of the 40 bytes.
    std::snprintf(name, sizeof name, "_VTL_LINK_%016llx",
                  static_cast<unsigned long long>(NameHash(server + '\n' + database)));
    return name;
}

// The guard needs a finished lock, so m_lock must stay declared before m_guard; on destruction the
// guard then goes first, while the lock still exists.
LinkLock::LinkLock(ISession* session) : m_lock(LockName(session).c_str()), m_guard(&m_lock) {}

} // namespace jobs
