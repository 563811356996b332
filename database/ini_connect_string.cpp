#include "database/ini_connect_string.h"

#include "base/ini_file.h"
#include "platform/ado/connect_string.h"
#include "platform/os/current_dir.h"

#include <exception>

namespace database {

std::optional<std::string> IniConnectString(IniFile& ini, const char* section) {
    const char* configured = ini.Get(section, "CONNECTSTRING");
    if (configured == nullptr)
        return std::nullopt;
    const std::string written = configured;
    try {
        using platform::ado::ConnectKey;
        platform::ado::ConnectString parts(written);
        const std::string* source = parts.Get(ConnectKey::DataSource);
        if (source == nullptr || source->compare(0, 2, "./") != 0)
            return written;
        const std::string path = ini.Path();
        const std::size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        // An ini named relative to the working folder: the folder in full, as the system names
        // it, so that the place does not move with the working folder.
        if (folder.empty() || folder[0] != '/') {
            while (folder.compare(0, 2, "./") == 0)
                folder.erase(0, 2);
            const DWORD room = GetCurrentDirectoryA(0, nullptr);
            std::string here(room, '\0');
            if (room == 0 || GetCurrentDirectoryA(room, here.data()) + 1 != room)
                return written;
            here.pop_back();
            folder = here + "/" + folder;
        }
        // The folder itself is named without its last "/", as a server folder is.
        std::string place = folder + source->substr(2);
        while (place.size() > 1 && place.back() == '/')
            place.pop_back();
        parts.Set(ConnectKey::DataSource, place);
        return parts.Format(true);
    } catch (const std::exception&) {
        // A connect string the data layer cannot read is refused there, with its reason.
        return written;
    }
}

} // namespace database
