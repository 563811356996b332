// The arguments of the XML export functions and the entries of their record list.
#include "exchange/xml_export_args.h"

#include "exchange/line_words.h"

#include <limits>

namespace exchange {

std::optional<WriteQelXmlArgs> ReadWriteQelXmlArgs(const std::string& line) {
    LineWords words(line);
    WriteQelXmlArgs args;
    args.map = UpperText(words.Next());
    args.file = words.Next();
    args.function = words.Next();
    if (args.map.empty() || args.file.empty() || args.function.empty())
        return std::nullopt;
    args.rest = words.Rest();
    return args;
}

std::optional<WriteXmlSchemaArgs> ReadWriteXmlSchemaArgs(const std::string& line) {
    LineWords words(line);
    WriteXmlSchemaArgs args;
    args.file = words.Next();
    args.relation = words.Next();
    if (args.file.empty() || args.relation.empty())
        return std::nullopt;
    for (std::string folder = words.Next(); !folder.empty(); folder = words.Next())
        args.folders.insert(UpperText(folder));
    return args;
}

MapEntryTarget ReadMapEntryValue(std::string_view value) {
    MapEntryTarget target;
    const std::size_t blank = value.find(' ');
    std::string_view name = value.substr(0, blank);
    if (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    if (blank != std::string_view::npos) {
        if (!name.empty() && name.back() == '"')
            name.remove_suffix(1);
        if (blank + 1 < value.size())
            target.flag = value[blank + 1];
    }
    target.name = name;
    return target;
}

std::optional<LONG> RecordIdOfKey(std::string_view key) {
    constexpr long long kMaxId = std::numeric_limits<LONG>::max();
    if (key.empty() || key[0] < '0' || key[0] > '9')
        return std::nullopt;
    long long id = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            break;
        id = id * 10 + (c - '0');
        if (id > kMaxId)
            return std::nullopt;
    }
    return static_cast<LONG>(id);
}

} // namespace exchange
