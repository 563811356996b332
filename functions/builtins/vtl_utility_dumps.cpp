#include "functions/builtins/vtl_utility_dumps.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/process_tools.h"
#include "base/recid_atom_list.h"
#include "base/utex_dic.h"
#include "dataobjects/named_selection.h"
#include "functions/builtins/session_env_dump.h"
#include "interfaces/session.h"
#include "jobs/link_element.h"
#include "jobs/status.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"
#include "types/object_model.h"

#include <cstdio>
#include <memory>

namespace builtins {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Create(const std::string& path) {
    return File(platform::os::OpenFile(platform::os::NativePath(path.c_str()).c_str(), "w"));
}

// The dump that cannot be created is named in the error log.
int CannotCreate(const std::string& path) {
    errplog_errno(11000, path.c_str());
    return -1;
}

} // namespace

int WriteConfigurationDump(ISession& session, const std::string& path) {
    return session.DumpConfiguration(platform::os::NativePath(path.c_str()).c_str()) ? 0 : -1;
}

int WriteEnvironmentDump(ISession& session, const std::string& path) {
    const File file = Create(path);
    if (!file)
        return CannotCreate(path);
    std::fputs("\n# internal Environment\n", file.get());
    DumpSessionEnvironment(session.GetEnvironment(), file.get());
    return 0;
}

int WriteFunctionsDump(ISession& session, const std::string& path) {
    if (session.DumpFunctions(platform::os::NativePath(path.c_str()).c_str()) != 0)
        return CannotCreate(path);
    return 0;
}

int WriteStatusDump(ISession& session, const std::string& path) {
    auto* status = dynamic_cast<STATUS*>(session.GetStatus());
    const File file = Create(path);
    if (!file || status == nullptr)
        return -1;
    status->Dump(file.get());
    return 0;
}

int WriteRightsDump(ISession& session, const std::string& path) {
    CObjectModel* objectModel = session.GetObjectModel();
    const File file = Create(path);
    if (!file)
        return -1;
    if (objectModel != nullptr)
        objectModel->DumpElementTypeRights(file.get());
    return 0;
}

int WriteLinksDump(ISession& session, const std::string& path) {
    const File file = Create(path);
    if (!file)
        return -1;
    session.GetLinkElement().Dump(file.get());
    return 0;
}

int WriteModulesDump(const std::string& path) {
    return write_module_list(platform::os::NativePath(path.c_str()).c_str()) == -1 ? -1 : 0;
}

int WriteSelectionDump(ISession& session, const std::string& path) {
    const File file = Create(path);
    if (!file)
        return CannotCreate(path);
    return session.GetNamedSelectionRegistry()->Dump(file.get());
}

int WriteAtomListDump(const std::string& path) {
    return recid_dump(platform::os::NativePath(path.c_str()).c_str());
}

int WriteUtexDump(const std::string& path, bool all) {
    const File file = Create(path);
    if (!file)
        return -1;
    utex_dump(file.get(), all ? 1 : 0);
    return 0;
}

int WriteMergedIni(ISession& session, const std::string& path) {
    IniFile* ini = session.GetIniFile();
    const std::string target = platform::os::NativePath(path.c_str());
    {
        // A file of that name in the way is replaced, not merged into.
        const File file = Create(path);
        if (!file || ini == nullptr)
            return -1;
    }
    IniFile merged(target.c_str());
    if (!merged.IsValid() || merged.MergeOverwrite(*ini) != 0)
        return -1;
    return merged.Save() == 0 ? 0 : -1;
}

} // namespace builtins
