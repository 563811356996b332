#pragma once
// Test support of the lock, rights and deletion functions on the database: sessions of the demo
// user (or of a second user "other") on a database of either personality (the parameter: Oracle
// when true), each with the rights of its groups on the documents' entity type D.DOC, the site
// "HERE", and the installation's hooks as functions of its built-in table; documents of the demo
// table DEMO_DOCUMENT written as another client, contexts on them, and their rows as another
// client sees them. Nothing here opens a database connection before the test asks for one, so a
// test may fork first.

#include "functions/framework/public_func_vtl.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace locktest {

// Rights words of DEMO_DOCUMENT rows: R in the default field, R W D in the owner field, and the
// same with the lock bit L.
inline constexpr int kUnlocked = (1 << 20) | 0x7;
inline constexpr int kLocked = kUnlocked | 0x80;

// The entity type D.DOC gives the groups: GL every right, GW R and W, GR R alone, GN R, W and L
// (none of O, G, A).
inline constexpr const char* kAllRights = "GL";

// The calls of the hooks of one session, as "<hook>(<ApplLockErrMsg as the hook found it>)".
class HookCalls {
public:
    void Add(const std::string& call);
    std::string Text() const; // joined by " "
private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Registers a function of that name in the session's built-in table: each call is recorded,
// sets ApplLockErrMsg to "set by <hook>" and answers what answer gives (answer may throw). False
// when the table holds the name already.
bool AddHook(CVANTRELUser& session, const std::string& name, std::function<int()> answer,
             HookCalls& calls);
// Defines the installation's named expression "isForceUnLockGrpMember" anew (process-wide), or
// leaves it undefined for null: false when the expression does not compile.
bool DefineForceUnLockMember(const char* expression);

class LockFuncsOnDatabase : public logintest::LoginOnDatabase,
                            public testing::WithParamInterface<bool> {
protected:
    LockFuncsOnDatabase() : LoginOnDatabase(GetParam()) {}

    // A second user "other" of the database, with its own password; no connection is opened.
    void AddOtherUser();
    // A new session of the user logged in, acting with the groups (joined by points); null when
    // it cannot be had (a test failure with SessionAs; LoggedIn, for child processes, asserts
    // nothing).
    CComPtr<CVANTRELUser> LoggedIn(const std::string& user, const std::string& groups);
    CComPtr<CVANTRELUser> SessionAs(const std::string& user, const std::string& groups);
    // Inserts a document of D.DOC (texts as SQL literals or NULL) as another client.
    void Document(int key, const std::string& owner, const std::string& rights,
                  const std::string& originAt = "NULL", const std::string& originTo = "NULL");
    // A new context of the session on the stored document (on the folder alone for key 0);
    // ContextOn asserts nothing (its record is null when the document cannot be read).
    static std::unique_ptr<VTL_DB_WD> ContextOn(CVANTRELUser& session, int key);
    std::unique_ptr<VTL_DB_WD> Context(CVANTRELUser& session, int key);
    // "OWNER,RIGHTS" of the document as another client sees it ("-" for NULL).
    std::string Row(int key);

    std::string m_otherPassword = "other-Pass-2468";
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace locktest
