#include "functions/framework/dll_public_func_list.h"

#include "base/text_scan.h"
#include "platform/os/dynamic_library.h"

namespace {

// The file name without folder and extension.
std::string ModuleNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

CDllPublicFuncList::CDllPublicFuncList(ISession* owner, HMODULE library, const char* title,
                                       const char* information, const char* path)
    : CPublicFuncList(owner), m_library(library), m_title(title != nullptr ? title : ""),
      m_information(information != nullptr ? information : ""),
      m_path(path != nullptr ? path : "") {
    m_moduleName = ModuleNameOf(m_path);
}

CDllPublicFuncList::~CDllPublicFuncList() {
    if (m_library != nullptr && !m_keepLoaded)
        FreeLibrary(m_library);
}

int CDllPublicFuncList::PrintHeader(FILE* stream) {
    if (stream == nullptr)
        return -1;
    std::fprintf(stream, "\nDLL: %s (%s)\n", m_moduleName.c_str(), m_path.c_str());
    const bool title = !empty_str(m_title);
    const bool information = !empty_str(m_information);
    if (title && information)
        std::fprintf(stream, "\"%s\"\t%s\n", m_title.c_str(), m_information.c_str());
    else if (information)
        std::fprintf(stream, "\t%s\n", m_information.c_str());
    else if (title)
        std::fprintf(stream, "\"%s\"\n", m_title.c_str());
    return 0;
}
