#pragma once
// The argument texts of "___WriteQelXml" and "___WriteXmlSchema" and the entries of the record
// list that "___WriteQelXml" walks. Words end at white space outside quotes and parentheses and
// lose their quotes. Pure functions over 8-bit texts, any thread.

#include "platform/com/win_types.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace exchange {

// "map file function [further text]": the map name upper-cased, the file and the function, and
// the rest of the line after them (from its first non-blank character, empty when none). None
// when one of the three words is missing or empty.
struct WriteQelXmlArgs {
    std::string map;
    std::string file;
    std::string function;
    std::string rest;
};
std::optional<WriteQelXmlArgs> ReadWriteQelXmlArgs(const std::string& line);

// "file relation folder...": the folder names upper-cased, each once, in text order (possibly
// none). None when the file or the relation is missing or empty.
struct WriteXmlSchemaArgs {
    std::string file;
    std::string relation;
    std::set<std::string> folders;
};
std::optional<WriteXmlSchemaArgs> ReadWriteXmlSchemaArgs(const std::string& line);

// The value of a record-list entry: a name, one blank and the flag character. A double quote
// at the name's start and one right before the first blank are dropped; without a blank, or
// with nothing after it, the flag is '0'.
struct MapEntryTarget {
    std::string name;
    char flag = '0';
};
MapEntryTarget ReadMapEntryValue(std::string_view value);

// The record id of a record-list key: its leading decimal digits. None for a key that does not
// begin with a digit or whose number lies beyond the record ids (a 32-bit signed number).
std::optional<LONG> RecordIdOfKey(std::string_view key);

} // namespace exchange
