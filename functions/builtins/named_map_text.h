#pragma once
// The texts of the named maps read and made without a session: the key and value of "___Map
// set", the inner text of a "#(Map ...)" call and what its action asks for, and the argument
// "___Map enum" passes on for one entry. Pure functions; any thread.

#include "functions/builtins/named_map.h"

#include <string>

namespace builtins {

// A map name as "___Map" and "#(Map ...)" use it: upper-cased (empty for null).
std::string MapName(const char* word);

// The key and value of the text after the map name of "set": after leading blanks a quoted
// piece is skipped; the first "=" after that ends the key, which is the first word before it
// (quotes removed); the value is the text after the "=" as it is, its blanks kept ("___Map" drops
// those its written line ends with before it substitutes the line). Without "=" the key is the
// text's first word and the value is empty.
struct MapSetting {
    std::string key;
    std::string value;
};
MapSetting ReadMapSetting(const char* text);

// The words of the inner text of "#(Map ...)" (already substituted): "map" and an optional ":"
// are skipped, then the action (as written; empty when there is none), the map name
// (upper-cased) and the key, each a word with its quotes removed.
struct MapCall {
    std::string action;
    std::string name;
    bool hasKey = false;
    std::string key;
};
MapCall ReadMapCall(const char* inner);

// What the action of a "#(Map ...)" call asks for, by its upper-cased text: a new map ("CREA"
// at its start), the size ("SIZE"), a value or the entries as pairs ("GET"), the keys or values
// as a list ("ASLIST" or "ASCSV" anywhere; values when it begins with "VALUES"; ", " between
// them for "ASCSV"; quoted as the written action's last letter says: "q" single, "Q" double).
struct MapCallAction {
    enum class Kind { Empty, Create, Size, Get, List, Unknown };
    Kind kind = Kind::Empty;
    NamedMap::StreamWhat what = NamedMap::StreamWhat::Keys;
    NamedMap::Quoting quoting = NamedMap::Quoting::None;
    bool comma = false;
};
MapCallAction ClassifyMapAction(const std::string& action);

// The argument for one entry of "enum": key and value each in double quotes, or in single quotes
// when it holds a double quote, then the rest of the line, blank-separated.
std::string MapEnumArgument(const std::string& key, const std::string& value,
                            const std::string& rest);

} // namespace builtins
