#include "dataobjects/drag_drop_texts.h"

#include "interfaces/script_literal.h"
#include "platform/com/data_object.h"

#include <algorithm>

namespace dataobjects {

const char* KeyMode(LONG keyState) {
    const bool ctrl = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    if (ctrl && shift)
        return "LINK";
    if (ctrl)
        return "COPY";
    if (shift)
        return "MOVE";
    return "DEFAULT";
}

const char* DropMode(LONG effect) {
    if ((effect & DROPEFFECT_COPY) != 0)
        return "COPY";
    if ((effect & DROPEFFECT_MOVE) != 0)
        return "MOVE";
    if ((effect & DROPEFFECT_LINK) != 0)
        return "LINK";
    return "";
}

std::string QuotedPathList(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) {
        // A name with both kinds of quote, which no word can hold, was left out before.
        list += " " + subst_quoted_word(path).value_or("\"\"");
    }
    return list;
}

std::string CommonTypePrefix(const std::vector<std::string>& types) {
    if (types.empty())
        return {};
    std::string common = types.front() + ".";
    for (const std::string& type : types) {
        const std::string dotted = type + ".";
        const auto differ =
            std::mismatch(common.begin(), common.end(), dotted.begin(), dotted.end());
        common.erase(differ.first, common.end());
    }
    const std::size_t point = common.rfind('.');
    return point == std::string::npos ? std::string() : common.substr(0, point);
}

} // namespace dataobjects
