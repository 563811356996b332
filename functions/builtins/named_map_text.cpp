// Reading "___Map set" and "#(Map ...)" texts, and making the argument of "___Map enum".
#include "functions/builtins/named_map_text.h"

#include "base/ansi_case.h"
#include "base/text_scan.h"

#include <cstring>
#include <strings.h>

namespace builtins {

namespace {

bool is_quote(char c) {
    return c == '"' || c == '\'';
}

// The first word of the text, its quotes removed ("" for a blank text).
std::string first_word(std::string text) {
    char* cursor = text.data();
    const char* word = getnextarg(&cursor);
    return word != nullptr ? word : "";
}

// The text quoted for "enum": single quotes when it holds a double quote.
std::string enum_quoted(const std::string& text) {
    const char quote = text.find('"') != std::string::npos ? '\'' : '"';
    return quote + text + quote;
}

} // namespace

std::string MapName(const char* word) {
    std::string name = word != nullptr ? word : "";
    base::ansi_upper(name);
    return name;
}

MapSetting ReadMapSetting(const char* text) {
    MapSetting setting;
    const char* start = skipspace(text != nullptr ? text : "");
    const char* keyEnd = is_quote(*start) ? skip_quoted(start) : start;
    const char* equals = std::strchr(keyEnd, '=');
    if (equals == nullptr) {
        setting.key = first_word(start);
        return setting;
    }
    setting.key = first_word(std::string(start, equals));
    setting.value = equals + 1;
    return setting;
}

MapCall ReadMapCall(const char* inner) {
    MapCall call;
    std::string text = skipspace(inner != nullptr ? inner : "");
    std::size_t start = strncasecmp(text.c_str(), "map", 3) == 0 ? 3 : 0;
    if (text.size() > start && text[start] == ':')
        ++start;
    char* cursor = text.data() + start;
    // A blank rest holds no word.
    if (empty(cursor))
        return call;
    call.action = getnextarg(&cursor);
    if (cursor != nullptr)
        call.name = MapName(getnextarg(&cursor));
    if (cursor != nullptr) {
        call.hasKey = true;
        call.key = getnextarg(&cursor);
    }
    return call;
}

MapCallAction ClassifyMapAction(const std::string& action) {
    using Kind = MapCallAction::Kind;
    MapCallAction result;
    if (action.empty())
        return result;
    std::string upper = action;
    base::ansi_upper(upper);
    const auto begins = [&upper](const char* word) { return upper.rfind(word, 0) == 0; };
    const auto holds = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
    if (begins("CREA")) {
        result.kind = Kind::Create;
    } else if (begins("SIZE")) {
        result.kind = Kind::Size;
    } else if (begins("GET")) {
        result.kind = Kind::Get;
        result.what = NamedMap::StreamWhat::Pairs;
    } else if (holds("ASLIST") || holds("ASCSV")) {
        result.kind = Kind::List;
        result.what = begins("VALUES") ? NamedMap::StreamWhat::Values : NamedMap::StreamWhat::Keys;
        result.comma = holds("ASCSV");
        const char last = action.back();
        result.quoting = last == 'q'   ? NamedMap::Quoting::Single
                         : last == 'Q' ? NamedMap::Quoting::Double
                                       : NamedMap::Quoting::None;
    } else {
        result.kind = Kind::Unknown;
    }
    return result;
}

std::string MapEnumArgument(const std::string& key, const std::string& value,
                            const std::string& rest) {
    return enum_quoted(key) + " " + enum_quoted(value) + " " + rest;
}

} // namespace builtins
