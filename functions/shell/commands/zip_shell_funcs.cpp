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
    // Without an archive there is nothing to do: a bad argument, as the library answers one; -1
    // stays the answer for a library that cannot be had.
    if (!arguments)
        return ::vtlzip::kBadArguments;
    const ::vtlzip::ArchiveEntry entry = Entry();
    return entry != nullptr ? RunArchiveEntry(entry, m_unzip ? "unzip" : "zip", *arguments) : -1;
}
