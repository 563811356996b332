/*
 * Settles a session's role by letting later steps override earlier ones: the switches or the
 * executable's name set the flags, the forced-office setting may then change the office flag, and
 * an office result drops job server and replicator. The outcome reaches scripts in two ways.
 * Publish writes the flags to the environment as they stand near the end of Init, while the
 * registered functions go from the expression's context through its session to the role and read
 * the flags at each call.
 */
#include "session/application_role.h"

#include "base/error_log.h"
#include "base/product_identity.h"
#include "base/split_cmd_line.h"
#include "base/text_scan.h"
#include "platform/os/dynamic_library.h"
#include "script/cond_func_registry.h"
#include "script/entity_type_fit.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kRoleConflict = 2050;

constexpr const char* kOfficeAndJobServer =
    "Error ! - Invalid combination of command-line parameters !\n\t\t\t\t\t\t -Office and "
    "-JobServer can't be used together !\n\t\t\t\t\t\t Only the last parameter was accepted !";
constexpr const char* kOfficeAndReplicator =
    "Error ! - Invalid combination of command-line parameters !\n\t\t\t\t\t\t -Office and -Repl "
    "can't be used together !\n\t\t\t\t\t\t Only the last parameter was accepted !";
constexpr const char* kReplicatorAndJobServer =
    "Error ! - Invalid combination of command-line parameters !\n\t\t\t\t\t\t -Repl and "
    "-JobServer can't be used together !\n\t\t\t\t\t\t Only the last parameter was accepted !";
constexpr const char* kOfficeUserConflict =
    "Error ! - Invalid combination of command-line parameters an User Account !\n\t\t\t\t\t\t "
    "-Repl / -JobServer can't be used as Office - User !\n\t\t\t\t\t\t -Repl / -JobServer  is "
    "removed!";

// The role of the session of the expression's working-data context, or null.
const IApplicationRole* RoleOf(EvalState* state) {
    const VTL_DB_WD* context = builtin_context(state);
    const ISession* session = context != nullptr ? context->getCU() : nullptr;
    return session != nullptr ? session->GetApplicationRole() : nullptr;
}

// One body serves all four script functions, with the getter as template argument, so each
// instance is a plain function that can be registered. An expression without context, session or
// role gets 0.
template <bool (IApplicationRole::*Flag)() const> int RoleFunction(EvalState* state) {
    const IApplicationRole* role = RoleOf(state);
    state->setResultBool(state, role != nullptr && (role->*Flag)() ? 1 : 0);
    return 0;
}

// Whether the set variable has a value that is not blank.
bool HasValue(const QELENV& env, const char* name) {
    const auto value = env.get(name);
    return value && !empty(value->c_str());
}

} // namespace

CApplicationRole::CApplicationRole(CVANTRELUser* session) : m_session(session) {}

CApplicationRole::~CApplicationRole() {
    if (m_oemModule != nullptr) {
        FreeLibrary(m_oemModule);
        // m_oemId points into the module, so it is cleared together with the handle and cannot be
        // called after the unload.
        m_oemModule = nullptr;
        m_oemId = nullptr;
    }
}

void CApplicationRole::Init(const char* startOptionLine) {
    SplitCmdLine words(startOptionLine ? startOptionLine : "");
    const SwitchesSeen seen = ApplySwitches(words.GetArgv() + 1, words.GetArgc() - 1);
    // Any option, even one that is no role switch, keeps the executable's name from being used.
    if (words.GetArgc() <= 1)
        ApplyExecutableName(words.GetArgv()[0]);
    // The three exclusive flags hold just the last role, so clashes are found from what was seen:
    // "-office -jobserver" leaves m_office false and m_jobServer true, yet both were seen and the
    // clash is logged.
    if (seen.office && seen.jobServer)
        errplog(kRoleConflict, "%s", kOfficeAndJobServer);
    if (seen.office && seen.replicator)
        errplog(kRoleConflict, "%s", kOfficeAndReplicator);
    if (seen.replicator && seen.jobServer)
        errplog(kRoleConflict, "%s", kReplicatorAndJobServer);
    ApplyForcedOffice();
    // The switches alone cannot set office beside the other two, since each clears its rivals; the
    // forced setting can, as with "-repl" and FORCE_OFFICE_USER=1.
    if (m_office && (m_jobServer || m_replicator)) {
        errplog(kRoleConflict, "%s", kOfficeUserConflict);
        m_jobServer = false;
        m_replicator = false;
    }
    LoadOemDll();
    Publish();
    condfunc_register("isJobServer", 0, &RoleFunction<&IApplicationRole::IsJobServer>);
    condfunc_register("isOffice", 0, &RoleFunction<&IApplicationRole::IsOffice>);
    condfunc_register("isReplicator", 0, &RoleFunction<&IApplicationRole::IsReplicator>);
    condfunc_register("isWebServer", 0, &RoleFunction<&IApplicationRole::IsWebServer>);
}

CApplicationRole::SwitchesSeen CApplicationRole::ApplySwitches(char** words, int count) {
    SwitchesSeen seen;
    for (int i = 0; i < count; ++i) {
        const char* word = words[i];
        if (word[0] != '-')
            continue;
        // "-office" and "-web" must match whole, the other two by their first 10 and 5 characters,
        // so "-replicator" counts as "-repl".
        if (strcasecmp(word, "-office") == 0) {
            m_office = true;
            m_jobServer = m_replicator = false;
            seen.office = true;
        } else if (strncasecmp(word, "-jobserver", 10) == 0) {
            m_jobServer = true;
            m_office = m_replicator = false;
            seen.jobServer = true;
        } else if (strncasecmp(word, "-repl", 5) == 0) {
            m_replicator = true;
            m_office = m_jobServer = false;
            seen.replicator = true;
        } else if (strcasecmp(word, "-web") == 0) {
            // The web flag does not exclude office: "-office -web" sets both, and no later switch
            // clears it.
            m_webServer = true;
            m_replicator = m_jobServer = false;
            seen.replicator = false;
        }
    }
    return seen;
}

void CApplicationRole::ApplyExecutableName(const char* executable) {
    const char* name = executable;
    for (const char* p = executable; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    }
    const std::string product = CProductIdentity::GetInstance()->GetProductName();
    if (*name == '\0' || strncasecmp(name, product.c_str(), product.size()) != 0)
        return;
    // The match above proves that name has at least product.size() characters, so this step stays
    // within the text.
    const char* rest = name + product.size();
    while (std::isspace(static_cast<unsigned char>(*rest)))
        ++rest;
    // Only the first six characters count, so an ending such as ".exe" does not matter.
    if (strncasecmp(rest, "office", 6) == 0)
        m_office = true;
}

void CApplicationRole::ApplyForcedOffice() {
    const QELENV& env = m_session->GetEnvironment();
    for (const char* name : {"FORCE_OFFICE_USER", "FORCE_OFFICE_GROUP"}) {
        // The first variable that is not blank decides alone, the user's before the group's:
        // FORCE_OFFICE_USER=0 turns office off even after "-office", and a group value of 1 is
        // then not read.
        if (HasValue(env, name)) {
            m_office = env.getLong(name, 0) == 1;
            return;
        }
    }
}

void CApplicationRole::Publish() {
    QELENV& env = m_session->GetEnvironment();
    const struct {
        const char* name;
        bool flag;
    } published[] = {{"IsJobServer", m_jobServer},
                     {"IsOffice", m_office},
                     {"IsReplicator", m_replicator},
                     {"isWebServer", m_webServer}};
    for (const auto& variable : published) {
        const std::string text = std::string(variable.name) + "=" + (variable.flag ? "1" : "0");
        // The variable may still be read-only from an earlier write, so the mark is lifted for the
        // put and set again afterwards.
        env.clearReadonly(variable.name);
        env.put(text.c_str());
        env.setReadonly(variable.name);
    }
}

int CApplicationRole::SetJobServerRunning(bool running) {
    // The flag is set before the write, so IsJobServerRunning reports the new state even when the
    // write fails.
    m_jobServerRunning = running;
    const std::string text = std::string("JobServerRunning=") + (running ? "1" : "0");
    return m_session->GetEnvironment().putReadonly(text.c_str(), 16);
}

bool CApplicationRole::IsEngineeringDocType(const char* entityType) const {
    return EntityTypeFits(m_session, "QEL.DOC.ENG", entityType, false) ||
           EntityTypeFits(m_session, "QEL.PART", entityType, false);
}

bool CApplicationRole::IsLocation(const char* site) const {
    const auto location = m_session->GetEnvironment().get("LOCATION");
    return location && site != nullptr && strcasecmp(location->c_str(), site) == 0;
}
