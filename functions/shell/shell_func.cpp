#include "functions/shell/shell_func.h"

#include "base/ansi_case.h"
#include "base/text_scan.h"
#include "functions/shell/shell_func_list.h"

#include <cstring>
#include <vector>

CShellFunc::CShellFunc(CShellFuncList* list, const char* name, bool parenthesisSyntax)
    : m_parenthesisSyntax(parenthesisSyntax), m_name(name != nullptr ? name : ""), m_list(list) {
    base::ansi_lower(m_name);
    m_nameLength = static_cast<int>(m_name.size());
}

CShellFunc::~CShellFunc() = default;

ISession* CShellFunc::GetUser() const {
    return m_list != nullptr ? m_list->GetUser() : nullptr;
}

std::string CShellFunc::GetText(const char* id) const {
    if (m_list == nullptr)
        return id != nullptr ? id : "";
    return m_list->GetText(id);
}

const char* CShellFunc::GetArguments(const char* command,
                                     std::optional<std::string>& arguments) const {
    const char* afterName = skipspace(command);
    afterName += strnlen(afterName, static_cast<std::size_t>(m_nameLength));
    if (!m_parenthesisSyntax)
        return afterName;
    arguments.reset();
    const char* open = skipspace(afterName);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return afterName;
    const std::string inside(open + 1, close);
    if (!empty(inside.c_str())) {
        std::vector<char> trimmed(inside.size() + 1);
        arguments = trim(trimmed.data(), inside.c_str());
    }
    return close + 1;
}

int CShellFunc::Print(FILE* stream) const {
    if (stream == nullptr)
        return -1;
    if (m_name.empty())
        std::fputs("???", stream);
    else
        std::fprintf(stream, m_parenthesisSyntax ? "%s(...)" : "%s ...", m_name.c_str());
    std::fputs("\n", stream);
    return 0;
}
