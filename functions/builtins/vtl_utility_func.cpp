#include "functions/builtins/vtl_utility_func.h"

#include "base/error_log.h"
#include "base/file_access.h"
#include "base/heap_text.h"
#include "functions/builtins/support_snapshot.h"
#include "functions/builtins/vtl_utility_condition.h"
#include "functions/builtins/vtl_utility_dumps.h"
#include "functions/builtins/vtl_utility_editor.h"
#include "functions/builtins/vtl_utility_options.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "platform/os/native_path.h"
#include "script/vtl_db_wd.h"
#include "types/object_model.h"
#include "types/proc_single_step.h"

#include <strings.h>

namespace {

using builtins::VtlUtilityChoice;
using builtins::VtlUtilityOption;

constexpr int kRefusedForWebServer = -100;

// The rest with its trailing blanks cut, or the default when nothing is left.
std::string TrimmedOr(std::string rest, const char* fallback) {
    rest.erase(rest.find_last_not_of(" \t") + 1);
    return rest.empty() ? fallback : rest;
}

// The rest trimmed and without its enclosing double quotes, or the default.
std::string UnquotedOr(const std::string& rest, const char* fallback) {
    std::string name = TrimmedOr(rest, "");
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return name.empty() ? fallback : name;
}

// The first word of the substituted rest, or the default.
std::string FirstWordOr(ISession& session, VTL_DB_WD* context, const std::string& rest,
                        const char* fallback) {
    std::string text = rest;
    if (!text.empty()) {
        char* substituted =
            heap_text_failure_as_none(session.SubstituteFunctions(context, text.c_str()));
        if (substituted != nullptr)
            text = substituted;
        str_free(&substituted);
    }
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return fallback;
    const std::size_t end = text.find_first_of(" \t", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A dump whose editor form opens the file whatever the dump gave.
int DumpThenEdit(ISession& session, VTL_DB_WD* context, const VtlUtilityChoice& choice,
                 const std::string& file, int written) {
    return choice.editor ? builtins::OpenInEditor(session, context, file) : written;
}

// A dump whose editor form opens the file only once it is written.
int WrittenThenEdit(ISession& session, VTL_DB_WD* context, const VtlUtilityChoice& choice,
                    const std::string& file, int written) {
    if (written == -1 || !choice.editor)
        return written;
    return builtins::OpenInEditor(session, context, file);
}

int SetObjectModelTrace(ISession& session, const std::string& word) {
    CObjectModel* objectModel = session.GetObjectModel();
    if (objectModel == nullptr)
        return 0;
    const std::string value = TrimmedOr(word, "");
    if (strcasecmp(value.c_str(), "ON") == 0)
        objectModel->SetTraceOptions(3, 3, -1);
    else if (strcasecmp(value.c_str(), "OFF") == 0)
        objectModel->SetTraceOptions(0, -1, -1);
    return 0;
}

int WriteVantrelIni(ISession& session, VTL_DB_WD* context, const std::string& rest) {
    const std::string given = TrimmedOr(rest, "");
    const std::string file = given.empty() ? "vtl_ini.tmp" : given;
    // A file that cannot be written is answered (-1, logged), and not opened.
    if ((given.empty() || f_access(platform::os::NativePath(file.c_str()).c_str(), 0) != 0) &&
        builtins::WriteMergedIni(session, file) != 0)
        return -1;
    builtins::OpenInEditor(session, context, file);
    return 0;
}

int Run(ISession& session, VTL_DB_WD* context, const VtlUtilityChoice& choice) {
    const std::string& rest = choice.rest;
    switch (choice.option) {
    case VtlUtilityOption::CtxMonitor:
        session.InfoMessageF("not supported: ___VtlUtility(CTX_MONITOR)");
        return 0;
    case VtlUtilityOption::Snapshot:
        return builtins::WriteSupportSnapshot(session, context);
    case VtlUtilityOption::ConfigurationRaw: {
        const std::string file = choice.editor ? "RAW_CFG.txt" : TrimmedOr(rest, "RAW_CFG.txt");
        return DumpThenEdit(session, context, choice, file,
                            builtins::WriteConfigurationDump(session, file));
    }
    case VtlUtilityOption::Environment: {
        const std::string file = FirstWordOr(session, context, rest, "syspar.h0");
        return WrittenThenEdit(session, context, choice, file,
                               builtins::WriteEnvironmentDump(session, file));
    }
    case VtlUtilityOption::Functions: {
        const std::string file = FirstWordOr(session, context, rest, "func.tmp");
        builtins::WriteFunctionsDump(session, file);
        return DumpThenEdit(session, context, choice, file, 0);
    }
    case VtlUtilityOption::Status: {
        const std::string file = rest.empty() ? "status.tmp" : rest;
        builtins::WriteStatusDump(session, file);
        return DumpThenEdit(session, context, choice, file, 0);
    }
    case VtlUtilityOption::Rights: {
        const std::string file = rest.empty() ? "vtlright.tmp" : rest;
        builtins::WriteRightsDump(session, file);
        return DumpThenEdit(session, context, choice, file, 0);
    }
    case VtlUtilityOption::Links: {
        const std::string file = rest.empty() ? "vtllinks.tmp" : rest;
        builtins::WriteLinksDump(session, file);
        return DumpThenEdit(session, context, choice, file, 0);
    }
    case VtlUtilityOption::Modules: {
        const std::string file = UnquotedOr(rest, "vtlmodules.tmp");
        builtins::WriteModulesDump(file);
        return DumpThenEdit(session, context, choice, file, 0);
    }
    case VtlUtilityOption::TestCondition:
        return builtins::TestConditions(session, context);
    case VtlUtilityOption::TestProc:
        return proc_trace_switch(rest.c_str());
    case VtlUtilityOption::EditFile:
        return builtins::OpenInEditor(session, context, TrimmedOr(rest, ""));
    case VtlUtilityOption::Selection: {
        const std::string file = FirstWordOr(session, context, rest, "sele.tmp");
        return WrittenThenEdit(session, context, choice, file,
                               builtins::WriteSelectionDump(session, file));
    }
    case VtlUtilityOption::VantrelIni:
        return WriteVantrelIni(session, context, rest);
    case VtlUtilityOption::Trace:
        return SetObjectModelTrace(session, rest);
    case VtlUtilityOption::AtomList:
        // A table that cannot be written is logged (11000) and answered, with no editor on an
        // older file of the name.
        if (builtins::WriteAtomListDump("atomlist.tmp") != 0)
            return -1;
        builtins::OpenInEditor(session, context, "atomlist.tmp");
        return 0;
    case VtlUtilityOption::Utex:
    case VtlUtilityOption::UtexAll: {
        const std::string file = rest.empty() ? "utex_log.tmp" : rest;
        builtins::WriteUtexDump(file, choice.option == VtlUtilityOption::UtexAll);
        return DumpThenEdit(session, context, choice, file, 0);
    }
    case VtlUtilityOption::None:
        break;
    }
    return -1;
}

} // namespace

int CVtlUtility_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const VtlUtilityChoice choice = builtins::MatchVtlUtilityOption(argument);
    const IApplicationRole* role = session->GetApplicationRole();
    if (role != nullptr && role->IsWebServer() &&
        !builtins::VtlUtilityAllowedForWebServer(choice)) {
        VTL_DB_WD* wd = as_vtl_db_wd(context);
        errplog(5154, "%s, Func:\"%s (%s)\" not for WebServer", wd ? wd->getFolderName() : "???",
                GetName(), argument != nullptr ? argument : "");
        return kRefusedForWebServer;
    }
    return Run(*session, as_vtl_db_wd(context), choice);
}
