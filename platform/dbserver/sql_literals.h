#pragma once
// Texts and names written into the SQLite statements that the server makes: a text as a '...'
// literal and a name as a "..." name, the quote inside doubled. Pure functions; any thread.

#include <string>
#include <string_view>

namespace platform::dbserver {

std::string StringLiteral(std::string_view text);
std::string QuotedName(std::string_view name);

} // namespace platform::dbserver
