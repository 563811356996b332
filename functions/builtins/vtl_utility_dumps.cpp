#include "functions/builtins/vtl_utility_dumps.h"

#include "base/error_log.h"
#include "base/ini_file.h"
#include "base/memory_stream.h"
#include "base/process_tools.h"
#include "base/recid_atom_list.h"
#include "base/utex_dic.h"
#include "dataobjects/named_selection.h"
#include "functions/builtins/session_env_dump.h"
#include "interfaces/session.h"
#include "jobs/link_element.h"
#include "jobs/status.h"
#include "platform/os/file_writer.h"
#include "platform/os/native_path.h"
#include "types/object_model.h"

#include <cerrno>
#include <cstdio>
#include <functional>

namespace builtins {

namespace {

// Replaces the file with what print writes: 0, or the errno value of the failure.
int Dump(const std::string& path, const std::function<void(std::FILE*)>& print) {
    return DumpToFile(platform::os::NativePath(path.c_str()).c_str(), print);
}

// A dump that could not be written (a folder missing, a full disk) is named in the error log with
// the system's reason: -1.
int NotWritten(const std::string& path, int error = errno) {
    errno = error != 0 ? error : EIO;
    errplog_errno(11000, path.c_str());
    return -1;
}

} // namespace

int WriteConfigurationDump(ISession& session, const std::string& path) {
    errno = 0;
    if (!session.DumpConfiguration(platform::os::NativePath(path.c_str()).c_str()))
        return NotWritten(path);
    return 0;
}

int WriteEnvironmentDump(ISession& session, const std::string& path) {
    if (Dump(path, [&session](std::FILE* file) {
            std::fputs("\n# internal Environment\n", file);
            DumpSessionEnvironment(session.GetEnvironment(), file);
        }) != 0)
        return NotWritten(path);
    return 0;
}

int WriteFunctionsDump(ISession& session, const std::string& path) {
    if (session.DumpFunctions(platform::os::NativePath(path.c_str()).c_str()) != 0)
        return NotWritten(path);
    return 0;
}

int WriteStatusDump(ISession& session, const std::string& path) {
    auto* status = dynamic_cast<STATUS*>(session.GetStatus());
    if (status == nullptr)
        return -1;
    if (const int error = Dump(path, [status](std::FILE* file) { status->Dump(file); }))
        return NotWritten(path, error);
    return 0;
}

int WriteRightsDump(ISession& session, const std::string& path) {
    CObjectModel* objectModel = session.GetObjectModel();
    if (const int error = Dump(path, [objectModel](std::FILE* file) {
            if (objectModel != nullptr)
                objectModel->DumpElementTypeRights(file);
        }))
        return NotWritten(path, error);
    return 0;
}

int WriteLinksDump(ISession& session, const std::string& path) {
    if (const int error =
            Dump(path, [&session](std::FILE* file) { session.GetLinkElement().Dump(file); }))
        return NotWritten(path, error);
    return 0;
}

int WriteModulesDump(const std::string& path) {
    if (write_module_list(platform::os::NativePath(path.c_str()).c_str()) == -1)
        return NotWritten(path);
    return 0;
}

int WriteSelectionDump(ISession& session, const std::string& path) {
    int result = 0;
    if (Dump(path, [&session, &result](std::FILE* file) {
            result = session.GetNamedSelectionRegistry()->Dump(file);
        }) != 0)
        return NotWritten(path);
    return result;
}

int WriteAtomListDump(const std::string& path) {
    if (recid_dump(platform::os::NativePath(path.c_str()).c_str()) != 0)
        return NotWritten(path);
    return 0;
}

int WriteUtexDump(const std::string& path, bool all) {
    if (const int error = Dump(path, [all](std::FILE* file) { utex_dump(file, all ? 1 : 0); }))
        return NotWritten(path, error);
    return 0;
}

int WriteMergedIni(ISession& session, const std::string& path) {
    IniFile* ini = session.GetIniFile();
    const std::string target = platform::os::NativePath(path.c_str());
    if (ini == nullptr)
        return -1;
    // A file of that name in the way is replaced, not merged into, and kept whole until the new
    // one is written.
    IniFile merged(target.c_str(), IniFile::NotRead{});
    const bool whole = merged.IsValid() && merged.MergeOverwrite(*ini) == 0;
    const int saved = whole ? merged.Save() : -1;
    // A merge or a save that failed is not written again when the ini is freed.
    if (saved != 0)
        merged.SetReadonly(true);
    if (!whole)
        return -1;
    if (saved != 0)
        return NotWritten(path);
    return 0;
}

} // namespace builtins
