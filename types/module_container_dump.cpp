// The printouts of a type: its modules, symbols and hierarchy.
#include "types/module_container.h"

namespace {

const std::string kRule(79, '=');

} // namespace

void CModuleContainer::dump(std::FILE* stream) {
    // This is the one test of the stream; DumpHierarchy has none of its own and relies on its
    // caller.
    if (stream == nullptr)
        return;
    std::fprintf(stream, "\n%s\n%s\n", kRule.c_str(), kRule.c_str());
    // The cast is needed because %d takes an int while size() gives a wider unsigned type.
    std::fprintf(stream, "Element=\"%s\" \t%d Modules\n", m_name.c_str(),
                 static_cast<int>(m_modules.size()));
    for (const auto& module : m_modules)
        module->dump(stream);
    std::fprintf(stream, "\n%s\n", kRule.c_str());
    std::fprintf(stream, " %i Symbole definiert\n", static_cast<int>(m_symbols.size()));
    for (const auto& [key, value] : m_symbols)
        std::fprintf(stream, "%s:\t%s\n", key.c_str(), value.c_str());
    std::fprintf(stream, "\n%s\n", kRule.c_str());
    std::fputs("Hierarchie\n", stream);
    DumpHierarchy(stream);
    std::fputs("\n", stream);
}

void CModuleContainer::DumpHierarchy(std::FILE* stream) const {
    // Recursing before printing puts the root first: for C below B below A the line reads A->B->C.
    // A null parent ends the recursion.
    if (m_parent != nullptr) {
        m_parent->DumpHierarchy(stream);
        std::fputs("->", stream);
    }
    std::fputs(m_name.c_str(), stream);
}
