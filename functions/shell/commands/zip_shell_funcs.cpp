#include "functions/shell/commands/zip_shell_funcs.h"

#include "functions/framework/archive_entry.h"

#include <optional>
#include <string>

::vtlzip::ArchiveEntry ArchiveShellFunc::Entry() {
    if (m_loadState != 0)
        return m_entry;
    m_loadState = -1;
    m_entry = LoadArchiveEntry(GetUser(), m_unzip);
    if (m_entry == nullptr)
        return nullptr;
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
