#pragma once
// The automatic-login marker: the text a client sends in place of a password to ask for a login
// without one. It opens nothing by itself: the server accepts it only for a session whose ini
// enables automatic login for the process's own account (or for a restarted client's session).

namespace session {

// Three control characters followed by "AUTOLOGIN", twelve wide characters.
inline constexpr char16_t kAutoLoginMarker[] = u"\u0001\u0002\u0003AUTOLOGIN";

} // namespace session
