// The texts of the named maps and the field functions, without a session or database. The first
// byte chooses the reader, the rest is its text:
//   0 the argument line of "___ChangeField": options, the single and the list form;
//   1 the text after the map name of "___Map set";
//   2 the inner text of "#(Map ...)" and what its action asks for;
//   3 a map's entries (one "key=value" a line) streamed in every form and quoting.
// Each reader must hold what it promises of its result.
#include "functions/builtins/change_field_read.h"
#include "functions/builtins/named_map.h"
#include "functions/builtins/named_map_text.h"

#include "base/heap_text.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

void check(bool holds) {
    if (!holds)
        std::abort();
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

void change_field(const std::string& text) {
    const builtins::ChangeFieldArgument read = builtins::ReadChangeFieldArgument(text.c_str());
    check(read.result == 0 || read.result == -3);
    check(read.result == 0 || read.assignments.empty());
    std::set<std::string> keys;
    for (const auto& [key, value] : read.assignments) {
        check(!key.empty() && key.size() <= text.size() + 2 && value.size() <= text.size());
        // A key written again replaced the earlier one.
        check(keys.insert(lower(key)).second);
    }
}

void map_setting(const std::string& text) {
    const builtins::MapSetting setting = builtins::ReadMapSetting(text.c_str());
    check(setting.key.size() <= text.size() && setting.value.size() <= text.size());
    // A value given as data keeps the blanks it ends with: nothing more is promised of it.
}

void map_call(const std::string& text) {
    const builtins::MapCall call = builtins::ReadMapCall(text.c_str());
    for (const char c : call.name)
        check(!(c >= 'a' && c <= 'z'));
    check(call.hasKey || call.key.empty());
    const builtins::MapCallAction action = builtins::ClassifyMapAction(call.action);
    check((action.kind == builtins::MapCallAction::Kind::Empty) == call.action.empty());
}

void stream(const std::string& text) {
    NamedMap maps;
    maps.Create("M");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        maps.SetValue("M", line.substr(0, equals),
                      equals == std::string::npos ? "" : line.substr(equals + 1));
    }
    for (const auto what :
         {NamedMap::StreamWhat::Keys, NamedMap::StreamWhat::Values, NamedMap::StreamWhat::Pairs}) {
        for (const auto quoting :
             {NamedMap::Quoting::None, NamedMap::Quoting::Single, NamedMap::Quoting::Double}) {
            for (const bool comma : {false, true}) {
                std::string want;
                for (const auto& [key, value] : *maps.FindMap("M")) {
                    const std::string item = what == NamedMap::StreamWhat::Keys ? key
                                             : what == NamedMap::StreamWhat::Values
                                                 ? value
                                                 : key + "=" + value;
                    const std::string quoted = NamedMap::QuoteItem(item, quoting);
                    check(quoted == item || quoted == '"' + item + '"' ||
                          quoted == '\'' + item + '\'');
                    want += quoted + (comma ? ", " : " ");
                }
                if (comma && !want.empty())
                    want.resize(want.size() - 2);
                // An empty text is none.
                char* made = maps.Stream("M", what, quoting, comma);
                check(made == nullptr ? want.empty() : want == made);
                str_free(&made);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The texts are NUL-terminated: each ends at its first NUL.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string line = text.c_str();
    switch (data[0] % 4) {
    case 0:
        change_field(line);
        break;
    case 1:
        map_setting(line);
        break;
    case 2:
        map_call(line);
        break;
    default:
        stream(line);
        break;
    }
    return 0;
}
