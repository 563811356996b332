/*
 * Cuts identifiers out of form texts and finds a document file by trying two directories in order,
 * the first hit winning.
 */
#include "types/doc_type_support.h"

#include "base/path_text.h"
#include "base/text_scan.h"
#include "platform/os/path_case.h"
#include "script/format_letters.h"
#include "script/vtl_db_wd.h"

#include <cctype>

std::string dty_getfiletype(VTL_DB_WD* context) {
    return context != nullptr ? context->getFileType() : std::string();
}

const char* dty_parse_id(const char* text, std::string& id) {
    id.clear();
    if (text == nullptr)
        return text;
    const char* p = text;
    while (*p != '\0' && *p != ':' && *p != ')' && !std::isspace(static_cast<unsigned char>(*p))) {
        // A group is skipped whole, so separators inside it do not end the identifier: "a(b:c)d:e"
        // gives "a(b:c)d" and returns the position of the second ':'.
        if (*p == '(') {
            const char* close = find_closing(p, '(', ')');
            p = close != nullptr ? close + 1 : p + std::char_traits<char>::length(p);
        } else {
            ++p;
        }
    }
    id.assign(text, p);
    return p;
}

std::optional<std::string> dty_findfile(const char* fileName, const char* directory1,
                                        const char* directory2) {
    // Any directory part in fileName is dropped, so only the two given directories are searched.
    const char* name = basename_ptr(fileName);
    if (empty(name))
        return std::nullopt;
    for (const char* directory : {directory1, directory2}) {
        if (empty(directory))
            continue;
        std::string path = directory;
        fmt_apply(path, "t|+");
        path += name;
        if (std::optional<std::string> found = platform::os::FindPathIgnoringCase(path))
            return found;
    }
    return std::nullopt;
}
