// The printout of a menu module: its file's sections with their func entries, each with its
// argument, text and bitmap.
#include "types/module_mnu.h"

#include "base/heap_text.h"
#include "base/ini_file.h"
#include "base/ini_iterator.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <strings.h>

namespace {

// Minimum width of the function column. The leading tab counts as one of the 32 characters, and a
// longer head is printed whole and pushes the text to the right.
constexpr int kHeadWidth = 32;

std::string Text(const char* text) {
    return text ? text : "";
}

// The key of a sibling entry of the item: the func key with its first four characters replaced.
std::string SiblingKey(const std::string& funcKey, const char* keyword) {
    // The rest of the key keeps its underscore: "Func_12" gives "INFO_12" for INFO and "ARG__12"
    // for ARG_. substr throws for a key shorter than four characters, so dump calls this only
    // after the Func_ prefix has matched.
    return keyword + funcKey.substr(4);
}

bool IsSeparatorValue(const char* value) {
    // Skips blanks and control characters. The terminating zero ends the loop, so an empty value
    // is no separator, while "  -x" is one because just the first visible character counts.
    while (*value >= 1 && *value <= ' ')
        ++value;
    return *value == '-';
}

// The text run through the session's substitution functions; as it stands without a session or
// when they give nothing.
std::string SubstituteInfo(ISession* session, const std::string& info) {
    if (session == nullptr)
        return info;
    VTL_DB_WD context;
    context.setCU(session);
    char* substituted =
        heap_text_failure_as_none(session->SubstituteFunctions(&context, info.c_str()));
    if (substituted == nullptr)
        return info;
    // Copied before str_free releases the heap text.
    std::string result(substituted);
    str_free(&substituted);
    return result;
}

} // namespace

void CModuleMnu::dump(std::FILE* stream) {
    if (stream == nullptr)
        return;
    std::fprintf(stream, "\nMNU: %s  :\n", m_moduleName.c_str());
    if (m_file == nullptr)
        return;
    // The section names are collected first, so the walk over the sections has ended before an
    // iterator over entries is opened.
    std::vector<std::string> sections;
    IniIterator walk(m_file.get());
    while (const char* section = walk.Next())
        sections.emplace_back(section);
    for (const std::string& section : sections) {
        std::fprintf(stream, "%-64s\n", section.c_str());
        IniIterator entries(m_file.get(), section.c_str());
        while (entries.Next() != nullptr) {
            const std::string key = Text(entries.Key());
            if (strncasecmp(key.c_str(), "Func_", 5) != 0)
                continue;
            const std::string func = Text(entries.Value());
            // A separator is settled before the sibling lookups, so its text, argument and bitmap
            // are not printed.
            if (IsSeparatorValue(func.c_str())) {
                std::fputs("\t-----\n", stream);
                continue;
            }
            auto sibling = [&](const char* keyword) {
                return Text(m_file->Get(section.c_str(), SiblingKey(key, keyword).c_str()));
            };
            const std::string info = sibling("INFO");
            const std::string bitmap = sibling("BMP_");
            const std::string type = sibling("TYPE");
            const std::string arg = sibling("ARG_");
            // With the argument Edit, a SUBMENU item prints as [Edit]; an item of another type
            // with the func Open prints as Open(Edit).
            const std::string head = strcasecmp(type.c_str(), "SUBMENU") == 0
                                         ? "\t[" + arg + "]"
                                         : "\t" + func + "(" + arg + ")";
            if (info.empty()) {
                std::fputs(head.c_str(), stream);
            } else {
                const std::string substituted = SubstituteInfo(GetSession(), info);
                std::fprintf(stream, "%-*s\t\"%s\"", kHeadWidth, head.c_str(), substituted.c_str());
                // The raw text follows in parentheses only when substitution changed it.
                if (substituted != info)
                    std::fprintf(stream, " (%s)", info.c_str());
            }
            if (!bitmap.empty())
                std::fprintf(stream, "\tbmp=%s", bitmap.c_str());
            std::fputc('\n', stream);
        }
    }
}
