#include "lock_funcs_support.h"

#include "base/password_cipher.h"
#include "dataobjects/vantrel_folder.h"
#include "functions/framework/public_func_list.h"
#include "script/expr_compiler.h"
#include "script/expr_symbols.h"
#include "script/qelenv.h"
#include "support/entity_type_rights.h"
#include "support/query_rows.h"
#include "support/record_object.h"
#include "tools/demo_users.h"

#include <cstring>

namespace locktest {

namespace {

class HookDouble : public CPublicFuncVTL {
public:
    HookDouble(CPublicFuncList* table, const std::string& name, std::function<int()> answer,
               HookCalls& calls)
        : CPublicFuncVTL(table, name.c_str(), 0), m_answer(std::move(answer)), m_calls(calls) {}
    int Execute(VTL_DB_WD*, const char*, const char*) override {
        ISession* session = GetUser();
        m_calls.Add(std::string(GetName()) + "(" + session->GetEnvString("ApplLockErrMsg") + ")");
        session->GetEnvironment().put(("ApplLockErrMsg=set by " + std::string(GetName())).c_str());
        return m_answer();
    }

private:
    std::function<int()> m_answer;
    HookCalls& m_calls;
};

} // namespace

void HookCalls::Add(const std::string& call) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
}

std::string HookCalls::Text() const {
    std::lock_guard lock(m_mutex);
    std::string text;
    for (const std::string& call : m_calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

bool AddHook(CVANTRELUser& session, const std::string& name, std::function<int()> answer,
             HookCalls& calls) {
    auto hook = std::make_unique<HookDouble>(session.GetInternalFunctions(), name,
                                             std::move(answer), calls);
    if (session.GetInternalFunctions()->add(hook.get()) != 0)
        return false;
    hook.release();
    return true;
}

bool DefineForceUnLockMember(const char* expression) {
    symlist_free(nullptr);
    if (expression == nullptr)
        return true;
    ExprNode* tree = nullptr;
    return expr_compile(expression, std::strlen(expression), &tree) == 0 &&
           symlist_add(nullptr, "isForceUnLockGrpMember", kExprSymbolFun, tree) == 0;
}

void LockFuncsOnDatabase::AddOtherUser() {
    char cipher[256] = {};
    ASSERT_EQ(CSWProtect::cipherPwd(m_otherPassword.c_str(),
                                    static_cast<int>(m_otherPassword.size()), cipher,
                                    sizeof cipher),
              0);
    tools::AddDemoUser(m_made.database_file,
                       tools::DemoUser{"other", "Other User", "OTHERS", "Other group", cipher});
}

CComPtr<CVANTRELUser> LockFuncsOnDatabase::LoggedIn(const std::string& user,
                                                    const std::string& groups) {
    CComPtr<CVANTRELUser> session = Session(m_made.ini_file);
    const std::string& password = user == "other" ? m_otherPassword : m_made.demo_password;
    const std::vector<testsupport::EntityTypeRights> types = {
        {"D.DOC",
         {},
         {{"GL", "+R+W+D+C+O+G+A+L"}, {"GW", "+R+W"}, {"GR", "+R"}, {"GN", "+R+W+L"}}}};
    if (Login(*session, user, password) != 0 ||
        !testsupport::UseEntityTypeRights(*session, types, user, groups))
        return nullptr;
    session->GetEnvironment().put("LOCATION=HERE");
    return session;
}

CComPtr<CVANTRELUser> LockFuncsOnDatabase::SessionAs(const std::string& user,
                                                     const std::string& groups) {
    CComPtr<CVANTRELUser> session = LoggedIn(user, groups);
    EXPECT_NE(session.p, nullptr) << user;
    return session;
}

void LockFuncsOnDatabase::Document(int key, const std::string& owner, const std::string& rights,
                                   const std::string& originAt, const std::string& originTo) {
    Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE, OWNER, RIGHTS, FILE_ORIG_AT, "
        "FILE_ORIG_TO) VALUES (" +
        std::to_string(key) + ", 'doc', 'D.DOC', " + owner + ", " + rights + ", " + originAt +
        ", " + originTo + ")");
}

std::unique_ptr<VTL_DB_WD> LockFuncsOnDatabase::ContextOn(CVANTRELUser& session, int key) {
    CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
    CComPtr<IRecordBuffer> record;
    if (key != 0 && folder != nullptr)
        record = testsupport::StoredRecord(session, folder, key);
    return testsupport::NewContext(&session, record, folder);
}

std::unique_ptr<VTL_DB_WD> LockFuncsOnDatabase::Context(CVANTRELUser& session, int key) {
    std::unique_ptr<VTL_DB_WD> context = ContextOn(session, key);
    EXPECT_EQ(context->getIRecordBuffer() != nullptr, key != 0) << key;
    return context;
}

std::string LockFuncsOnDatabase::Row(int key) {
    return testsupport::QueryRows(
        Admin(), "SELECT OWNER, RIGHTS FROM DEMO_DOCUMENT WHERE QELKEY = " + std::to_string(key));
}

} // namespace locktest
