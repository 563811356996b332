#pragma once
// The creation texts of views as the client wrote them, kept beside the SQLite views (which hold
// the translated statement) in table server_view_texts: per view its text in pieces of up to
// 4000 characters, numbered from 1, as the server's catalogue returns them. Functions on one
// SQLite connection; throw ServerError.

#include <string>

struct sqlite3;

namespace platform::dbserver {

constexpr size_t kViewTextPiece = 4000;

// Keeps the text of the view (name case ignored), replacing an older one; an empty text forgets
// the view's text.
void KeepViewText(sqlite3* db, const std::string& view, const std::string& text);

} // namespace platform::dbserver
