#pragma once
// Message texts of built-in functions that have a text of their own for when the session's text
// dictionaries lack one. The session's thread.

#include <optional>
#include <string>

struct ISession;

namespace builtins {

// The dictionaries' text of the id; none when they have no text for it or an empty one.
std::optional<std::string> DictionaryText(ISession& session, const char* id);

// The dictionaries' text of the id with its one "%s" filled with the value (a text that takes no
// such value is used as it stands); fallback filled with the value when they have none. fallback
// must take exactly one "%s".
std::string DictionaryTextWith(ISession& session, const char* id, const char* fallback,
                               const std::string& value);

} // namespace builtins
