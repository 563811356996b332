// "___InstallOption": an installation option's environment file and program.
#include "functions/builtins/install_option_func.h"

#include "base/auto_char_ptr.h"
#include "base/file_access.h"
#include "base/file_ops.h"
#include "base/heap_text.h"
#include "base/ini_file.h"
#include "base/path_text.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "functions/builtins/builtin_log.h"
#include "functions/builtins/dictionary_text.h"
#include "functions/shell/shell_notfound.h"
#include "interfaces/session.h"
#include "platform/os/disk_files.h"
#include "platform/os/executable_file.h"
#include "platform/os/file_writer.h"
#include "platform/os/native_path.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kNameSize = 256;
constexpr int kNotConfirmed = -2;
constexpr int kFailed = -1;

constexpr const char* kExportedNames[] = {"VTLPFAD", "VTLDAT", "VTLEXE", "PRGPATH", "DATPATH"};

// The question before the client ends: the dictionary's text, else the product's own.
std::string Question(ISession& session) {
    return builtins::DictionaryText(session, "TxVTL4981")
        .value_or(CProductIdentity::GetInstance()->GetFullTitle() +
                  " terminates when Installation starts! Continue with Installation?");
}

// The option name: the argument with its "$" references expanded, else the ini's, else "*".
std::string OptionName(ISession& session, const char* argument) {
    if (!empty(argument)) {
        const CAutoCharPtr expanded(session.SubstituteEnv(argument));
        if (!empty(expanded.get()))
            return expanded.get();
    }
    if (IniFile* ini = session.GetIniFile()) {
        const char* value = ini->Get("misc", "installoptionfile");
        if (!empty(value))
            return value;
    }
    return "*";
}

// The installation environment file in the workstation directory; in the current directory when
// WSPATH is not set, where "$(WSPATH:|+)" would give a lone separator and name the root directory.
std::string EnvironmentFile(ISession& session) {
    if (empty(session.GetEnvString("WSPATH").c_str()))
        return "instopt.env";
    const CAutoCharPtr path(session.SubstituteEnv("$(WSPATH:|+)instopt.env"));
    return path.text();
}

} // namespace

namespace builtins {

std::string OptionProgram(const std::string& optionFile) {
    std::string base = optionFile;
    strip_ext(base.data(), base.c_str());
    base.resize(std::strlen(base.c_str()));
    for (const char* extension : {".exe", ".bat", ".cmd"})
        if (f_access((base + extension).c_str(), 0) == 0)
            return base + extension;
    if (platform::os::IsExecutableFile(base.c_str()))
        return base;
    return base + ".exe";
}

} // namespace builtins

int CInstallOption_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (session == nullptr)
        return kFailed;
    if (session->AskYesNoCancel(Question(*session).c_str(), 0) != 1)
        return kNotConfirmed;

    const std::string optionFile = OptionName(*session, argument) + ".vor";
    char chosen[kNameSize] = {};
    if (optionFile.size() >= sizeof chosen)
        return kFailed;
    std::memcpy(chosen, optionFile.c_str(), optionFile.size() + 1);
    QELENV& environment = session->GetEnvironment();
    if (session->OpenFileDialog(chosen, kNameSize, GetText("VTL4980").c_str()) != 0 ||
        environment.exec((std::string("export INSTOPTVOR=") + chosen).c_str()) != 0)
        return kFailed;

    const std::unique_ptr<char, void (*)(void*)> content(f_readall(chosen), mem_free);
    if (content == nullptr) {
        builtins::LogCallLine(3631, session, wd, "___InstallOption:ReadError\"%s\"", chosen);
        return kFailed;
    }
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(wd, content.get())));
    if (empty(substituted.get())) {
        builtins::LogCallLine(3632, session, wd, "___InstallOption: %s empty or out of memory",
                              chosen);
        return kFailed;
    }
    const std::string environmentFile = EnvironmentFile(*session);
    // The new environment file takes the old one's place only when it is whole.
    if (platform::os::ReplaceFileContents(platform::os::NativePath(environmentFile.c_str()).c_str(),
                                          substituted.get()) != 0) {
        builtins::LogCallLine(3633, session, wd, "___InstallOption:OpenError\"%s\"",
                              environmentFile.c_str());
        return kFailed;
    }
    for (const char* name : kExportedNames)
        environment.setExport(name);

    environment.exec(("export INSTOPTCMD=" + builtins::OptionProgram(chosen)).c_str());
    ShellCommandNotFound = 0;
    // ___Shell substitutes the line itself, each value as data of the line.
    CallPublic(wd, "___Shell", "shellexecute(open '$(INSTOPTCMD)' instopt '$(WSPATH:|-)' )",
               nullptr);
    if (ShellCommandNotFound != 0)
        return kFailed;
    CallPublic(wd, "___CloseArchiv", argument, text);
    return 0;
}
