#include "tools/database_setup.h"

#include "base/crypt_key.h"
#include "base/crypt_text.h"
#include "base/ini_file.h"
#include "platform/ado/connect_string.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/crypto/key_file.h"
#include "platform/dbserver/server_database.h"
#include "platform/dbserver/server_error.h"
#include "tools/demo_configuration.h"
#include "tools/demo_users.h"
#include "tools/key_range.h"
#include "tools/server_connection.h"
#include "tools/set_up_undo.h"
#include "tools/system_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace platform::dbserver;

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr size_t kPasswordLength = 24;
// The demo user's group.
constexpr const char kDemoGroup[] = "DEMO";
// What the demo's login reads from vantrel.ini's [PATH] when neither the environment nor a start
// option gives it: the demo's site (a row of the site table of the demo configuration) and the
// demo's accelerator file, shipped in the module's etc folder.
constexpr const char kDemoLocation[] = "$(LOCATION:-DEMO)";
// The demo's data folder: the installation folder, which the client works in.
constexpr const char kDemoDataFolder[] = "$(DATPATH:-./)";
constexpr const char kDemoAcceleratorFile[] = "$(ACCEL_FILE:-$(PRGPATH:/+)etc/demo.acc)";
constexpr size_t kLongestUserPassword = 31;

[[noreturn]] void Fail(const std::string& message) {
    throw ServerError(ErrorKind::Other, message);
}

// The path of the file system (UTF-8) as the system names it (code page 1252).
std::string Named(const fs::path& path) {
    return platform::com::Utf8ToAnsi(path.string());
}

std::string RandomPassword() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr unsigned kSize = sizeof kAlphabet - 1;
    constexpr unsigned kLimit = 256 / kSize * kSize;
    std::string password;
    while (password.size() < kPasswordLength) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            Fail("No random bytes for the database password.");
        if (byte < kLimit)
            password += kAlphabet[byte % kSize];
    }
    return password;
}

// The cipher text of the password under the key block of the key file at path.
std::string Encipher(const std::string& password, const std::string& key_file) {
    platform::crypto::InstallationKeys keys;
    if (!platform::crypto::read_key_file(key_file, keys))
        Fail("The key file " + Named(key_file) + " cannot be read or is no key file.");
    CCryptKey* key = nullptr;
    const int made =
        makeCryptKey(&key, keys.keyBlock.data(), static_cast<int>(platform::crypto::kKeyBlockSize));
    if (made != 0)
        Fail("No cipher key can be made from the key file.");
    std::vector<char> text(2 * password.size() + 64);
    int size = static_cast<int>(text.size());
    const int result = crypt_encrypt_text(key, password.data(), static_cast<int>(password.size()),
                                          text.data(), &size);
    crypt_release(&key);
    if (result != 0)
        Fail("The database password cannot be enciphered.");
    return std::string(text.data(), static_cast<size_t>(size));
}

// "Data Source=" and the value, in quotes where the connect string would not keep it whole
// otherwise (a folder whose name ends with a blank).
std::string DataSourcePart(const std::string& value) {
    platform::ado::ConnectString part;
    part.Set(platform::ado::ConnectKey::DataSource, value);
    return part.Format(false);
}

// Makes the empty file with mode 0600, which the ini library keeps when it writes the file.
void CreatePrivateFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        Fail("The file " + Named(path) + " exists already or cannot be created.");
    close(fd);
}

// With the demo configuration, the demo's site, data folder (the installation folder, where the
// export and import logs go) and accelerator file are set and the demo group may export the demo
// parts.
// The ini file is named to the ini library as the system names it, and every text it holds is in
// the system's code page. It names the database and the data folder relative to the installation
// folder ("./"), so that a copy of the folder works on its own database and a moved one works
// where it is.
void WriteIni(const std::string& path, const std::string& connect_string, const std::string& login,
              const std::string& cipher_text, bool demo_configuration) {
    IniFile ini(Named(path).c_str());
    // The user section comes last, where a later line of the database password file joins it.
    if ((demo_configuration && (ini.Set("PATH", "LOCATION", kDemoLocation) != 0 ||
                                ini.Set("PATH", "DATPATH", kDemoDataFolder) != 0 ||
                                ini.Set("PATH", "ACCEL_FILE", kDemoAcceleratorFile) != 0 ||
                                ini.Set("DEMO.PART", "ExportGroups", kDemoGroup) != 0)) ||
        ini.Set("CONNECT", "CONNECTSTRING", connect_string.c_str()) != 0 ||
        ini.Set("_VTLUSR_", "DBUSER", login.c_str()) != 0 ||
        ini.Set("_VTLUSR_", "DBPASSWORD", cipher_text.c_str()) != 0 || ini.Close() != 0)
        Fail("The file " + Named(path) + " cannot be written.");
}

// Opens the database made as the system opens it, so that a set-up whose database cannot be used
// fails (and removes what it made) rather than leave an installation that does not work.
void CheckConnection(const DatabaseSetupResult& result) {
    try {
        OpenServerConnection(result);
    } catch (const _com_error& error) {
        Fail("The database " + Named(result.database_file) +
             " cannot be opened: " + error.Description().ToAnsi());
    }
}

// Removes what a failed set-up made, in reverse order: its files, then the folders it made. A
// file or folder is also noted before it is made, for a signal that ends the program on the way
// (tools/set_up_undo.h).
class Undo {
public:
    ~Undo() {
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
            for (const char* suffix : {"", "-wal", "-shm", "-sessions"})
                unlink((*it + suffix).c_str());
        }
        for (const fs::path& folder : m_folders)
            rmdir(folder.c_str());
        ForgetSetUp();
    }
    // A file the set-up is about to make; it was found missing.
    static void Note(const std::string& file) { NoteSetUpFile(file); }
    void Add(const std::string& file) { m_files.push_back(file); }
    // Makes the folder and those above it that are missing, and adds them (the deepest first).
    void MakeFolders(const fs::path& folder) {
        std::error_code ec;
        for (fs::path missing = folder; !missing.empty() && !fs::exists(missing, ec);
             missing = missing.parent_path())
            m_folders.push_back(missing);
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            NoteSetUpFolder(it->string());
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec))
            Fail("The folder " + Named(folder) + " cannot be made.");
    }
    void Commit() {
        m_files.clear();
        m_folders.clear();
        ForgetSetUp();
    }

private:
    std::vector<std::string> m_files;
    std::vector<fs::path> m_folders;
};

// Whether the ini names a database: a set-up stopped between making the file and writing it
// leaves it without.
bool HasConnectString(const std::string& ini_file) {
    std::ifstream in(ini_file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text.find("CONNECTSTRING=") != std::string::npos;
}

// Refuses a database or ini file that exists; what an unfinished set-up left behind (one without
// the other, or an ini without a connect string) is named with what to remove.
void RefuseExisting(const std::string& database_file, const std::string& ini_file) {
    std::error_code ec;
    const bool database = fs::exists(database_file, ec);
    const bool ini = fs::exists(ini_file, ec);
    const std::string unfinished =
        ": an unfinished set-up left it; remove it to make the installation anew.";
    if (database && !ini)
        Fail("The database " + Named(database_file) + " exists already without the file " +
             Named(ini_file) + unfinished);
    if (ini && !database)
        Fail("The file " + Named(ini_file) + " exists already without the database " +
             Named(database_file) + unfinished);
    if (ini && !HasConnectString(ini_file))
        Fail("The database " + Named(database_file) + " and the file " + Named(ini_file) +
             " that names no database exist already: an unfinished set-up left them; remove "
             "both to make the installation anew.");
    if (database)
        Fail("The database " + Named(database_file) + " exists already; it is not replaced.");
}

} // namespace

DatabaseSetupResult CreateDatabase(const DatabaseSetup& setup) {
    if (setup.folder.empty() || setup.catalog.empty() || setup.login.empty())
        Fail("A folder, a database name and a login are needed.");
    if (setup.catalog.find('/') != std::string::npos || setup.catalog == "." ||
        setup.catalog == "..")
        Fail("The database name '" + setup.catalog + "' is not a valid name.");
    std::error_code ec;
    const fs::path folder = fs::absolute(setup.folder, ec);
    if (ec)
        Fail("The folder " + Named(setup.folder) + " cannot be found.");
    if (const std::optional<std::string> reason = UnnameableReason(folder.string()))
        Fail("The installation cannot be made: " + *reason + ".");
    // The ini names the folder as the system reads it.
    const std::string named_folder = Named(folder);

    DatabaseSetupResult result;
    result.database_file = (folder / (setup.catalog + ".db")).string();
    result.ini_file = (folder / "vantrel.ini").string();
    result.key_file = setup.key_file.empty() ? (folder / "vantrel.key").string() : setup.key_file;
    // An Oracle service is the catalog's database in the folder. The ini names the folder as
    // "./", the folder of the ini itself.
    const auto connectString = [&](const std::string& server) {
        return setup.oracle
                   ? "Provider=OraOLEDB.Oracle;" + DataSourcePart(server + "/" + setup.catalog)
                   : "Provider=SQLOLEDB;" + DataSourcePart(server) +
                         ";Initial Catalog=" + setup.catalog;
    };
    result.connect_string = connectString(named_folder);
    const std::string iniConnectString =
        setup.oracle ? connectString(".")
                     : "Provider=SQLOLEDB;Data Source=./;Initial Catalog=" + setup.catalog;
    result.login = setup.login;
    result.password = setup.password.empty() ? RandomPassword() : setup.password;
    result.demo_user = setup.demo_user;
    if (!result.demo_user.empty())
        result.demo_password = setup.demo_password.empty() ? RandomPassword() : setup.demo_password;
    // A user password's cipher text must fit the login's buffer.
    if (result.demo_password.size() > kLongestUserPassword)
        Fail("The demo user's password has at most 31 characters.");
    result.key_range = setup.key_range != 0 ? setup.key_range : DrawKeyRange();
    CheckKeyRange(result.key_range);
    if (named_folder.find_first_of(";\"'") != std::string::npos)
        Fail("The folder " + named_folder + " cannot be named in a connect string.");
    RefuseExisting(result.database_file, result.ini_file);

    Undo undo;
    undo.MakeFolders(folder);
    if (!fs::exists(result.key_file, ec)) {
        Undo::Note(result.key_file);
        if (!platform::crypto::write_key_file(result.key_file))
            Fail("The key file " + Named(result.key_file) +
                 " cannot be written: " + std::strerror(errno));
        undo.Add(result.key_file);
    }
    Undo::Note(result.database_file);
    CreateServerDatabase(result.database_file, result.login, result.password,
                         setup.oracle ? "oracle" : "");
    undo.Add(result.database_file);
    if (!result.demo_user.empty())
        AddDemoUser(result.database_file,
                    DemoUser{result.demo_user, "Demo User", kDemoGroup, "Demo group",
                             Encipher(result.demo_password, result.key_file)});
    if (setup.demo_configuration)
        AddDemoConfiguration(result.database_file);
    StartKeyRange(result.database_file, result.key_range);
    Undo::Note(result.ini_file);
    CreatePrivateFile(result.ini_file);
    undo.Add(result.ini_file);
    WriteIni(result.ini_file, iniConnectString, result.login,
             Encipher(result.password, result.key_file), setup.demo_configuration);
    CheckConnection(result);
    undo.Commit();
    return result;
}

} // namespace tools
