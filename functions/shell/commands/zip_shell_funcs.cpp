#include "functions/shell/commands/zip_shell_funcs.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "platform/vtlzip/vtlzip_loader.h"

#include <cerrno>
#include <optional>
#include <string>

::vtlzip::ArchiveEntry ArchiveShellFunc::Entry() {
    if (m_loadState != 0)
        return m_entry;
    m_loadState = -1;
    ISession* session = GetUser();
    const std::string dllPath = session != nullptr ? session->GetEnvString("VTLDLLPath") : "";
    const std::string path = session != nullptr ? session->GetEnvString("PATH") : "";
    using Outcome = platform::vtlzip::ArchiveLibrary::Outcome;
    const platform::vtlzip::ArchiveLibrary library =
        platform::vtlzip::LoadArchiveLibrary(dllPath.c_str(), path.c_str());
    switch (library.outcome) {
    case Outcome::kNotFound:
        errno = ENOENT;
        errplog_errno(8000, ::vtlzip::kLibraryName);
        return nullptr;
    case Outcome::kNotLoadable:
        errplog(8000, "LoadLibrary(\"%s\") -> %ld", library.path.c_str(),
                static_cast<long>(library.error));
        errplog(8000, "%s : %s", library.path.c_str(), library.errorText.c_str());
        return nullptr;
    case Outcome::kLoaded:
        break;
    }
    m_entry = m_unzip ? library.unzip : library.zip;
    if (m_entry == nullptr) {
        errplog(8000, m_unzip ? "%s: vtlshunz() not found" : "%s: vtlshzip() not found",
                library.path.c_str());
        return nullptr;
    }
    m_loadState = 1;
    return m_entry;
}

int ArchiveShellFunc::Execute(const char* command) {
    std::optional<std::string> arguments;
    GetArguments(command, arguments);
    if (!arguments)
        return -1;
    const ::vtlzip::ArchiveEntry entry = Entry();
    return entry != nullptr ? entry(arguments->c_str()) : -1;
}
