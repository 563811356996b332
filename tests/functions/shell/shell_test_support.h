#pragma once
// Test support for the shell: a session with a scripted client and an object model (so that
// lines find the functions of its built-in table), functions and shell commands of the test's
// own that write what they ran into one trace text, and calls of the built-in functions.

#include "functions/framework/public_func_vtl.h"
#include "functions/shell/shell_func.h"
#include "functions/shell/shell_func_list.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <string>

namespace shelltest {

// A public function that appends "name(argument|text)" to the trace ("-" for a null text) and
// answers with its result.
class TraceFunc : public CPublicFuncVTL {
public:
    TraceFunc(CPublicFuncList* list, const char* name, int result, std::string& trace)
        : CPublicFuncVTL(list, name, 0), m_result(result), m_trace(trace) {}
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;

    // Whether the context of the last call held a record buffer.
    bool sawRecord = false;

private:
    int m_result;
    std::string& m_trace;
};

// A shell command that appends "name[command]" to the trace and answers with its result.
class TraceCommand : public CShellFunc {
public:
    TraceCommand(CShellFuncList* list, const char* name, bool parenthesis, int result,
                 std::string& trace)
        : CShellFunc(list, name, parenthesis), m_result(result), m_trace(trace) {}
    int Execute(const char* command) override;

private:
    int m_result;
    std::string& m_trace;
};

class ShellTest : public testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;

    // Calls a function of the session's built-in table with the fixture's context.
    int Call(const char* name, const char* argument, const char* text = nullptr);
    // The session's ___Shell command table.
    CShellFuncList& ShellFuncs();
    // Registers a TraceFunc in the session's built-in table; returns it.
    TraceFunc& AddFunction(const char* name, int result);
    void AddCommand(const char* name, bool parenthesis, int result);
    // The texts of the client's message boxes.
    std::vector<std::string> Messages() const;

    std::string m_trace;
    CComPtr<testsupport::ScriptedClient> m_client;
    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

using testsupport::LogMessages;

} // namespace shelltest
