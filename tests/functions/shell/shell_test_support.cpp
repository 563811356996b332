/*
 * Builds the session that the shell tests run in and records what their lines execute. The
 * constructor ties a scripted client, an object model and a context to one session, and Call()
 * goes through that session's built-in table with this context. AddFunction() and AddCommand()
 * register entries that append to the shared m_trace as they run, so its text shows their order.
 */
#include "shell_test_support.h"

#include "base/product_identity.h"
#include "functions/framework/public_func_list.h"
#include "functions/shell/shell_entry_functions.h"
#include "functions/shell/shell_notfound.h"
#include "types/object_model.h"

#include <memory>
#include <stdexcept>

namespace shelltest {

int TraceFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const VTL_DB_WD* wd = as_vtl_db_wd(context);
    sawRecord = wd != nullptr && wd->getIRecordBuffer() != nullptr;
    m_trace += std::string(GetName()) + "(" + (argument ? argument : "-") + "|" +
               (text ? text : "-") + ")";
    return m_result;
}

int TraceCommand::Execute(const char* command) {
    m_trace += std::string(GetName()) + "[" + command + "]";
    return m_result;
}

ShellTest::ShellTest() {
    m_session = testsupport::WithClient(m_client);
    new CObjectModel(m_session.p); // registers itself with the session, which owns it
    m_context.setCU(m_session.p);
    // The flag is global and would carry over from the test before.
    ShellCommandNotFound = 0;
}

ShellTest::~ShellTest() {
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0);
}

int ShellTest::Call(const char* name, const char* argument, const char* text) {
    return m_session->GetInternalFunctions()->Call(&m_context, name, argument, text);
}

CShellFuncList& ShellTest::ShellFuncs() {
    // The cast gives null both for a missing function and for one of another class.
    auto* function = dynamic_cast<CShellnoSubst_PubFunc*>(
        m_session->GetInternalFunctions()->Find("___ShellnoSubst"));
    if (function == nullptr)
        throw std::runtime_error("no ___ShellnoSubst");
    return function->GetShellFuncList();
}

TraceFunc& ShellTest::AddFunction(const char* name, int result) {
    auto* function = new TraceFunc(m_session->GetInternalFunctions(), name, result, m_trace);
    if (m_session->GetInternalFunctions()->add(function) != 0) {
        // The table takes the function over only when add() answers 0; otherwise it still belongs
        // to this method.
        delete function;
        throw std::runtime_error("function not added");
    }
    return *function;
}

void ShellTest::AddCommand(const char* name, bool parenthesis, int result) {
    CShellFuncList& list = ShellFuncs();
    list.Add(std::make_unique<TraceCommand>(&list, name, parenthesis, result, m_trace));
}

std::vector<std::string> ShellTest::Messages() const {
    std::vector<std::string> texts;
    // The text is the first argument of a MessageBox call.
    for (const auto& call : m_client->CallsOf("MessageBox"))
        texts.push_back(call.args.at(0));
    return texts;
}

} // namespace shelltest
