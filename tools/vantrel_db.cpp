// vantrel-db: the database set-up tool. "vantrel-db init <folder>" creates a new installation's
// database in the folder (database file, server login, key file, vantrel.ini) with the demo user
// and the demo configuration, its keys in a range of its own (drawn at random, or the one
// "--key-range" names), and checks it with one query through the data-access layer; a set-up that
// fails prints its reason and no summary, and leaves nothing it made, as does one stopped by
// SIGINT, SIGTERM, SIGHUP or SIGQUIT. "vantrel-db keys <folder>"
// shows how much of its key range an installation's database has used; "vantrel-db new-range
// <folder>" gives a copied installation a key range of its own.
#include "database/password_form.h"
#include "platform/ado/connection.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/ado/unicode_text.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"
#include "platform/dbserver/server_error.h"
#include "tools/database_setup.h"
#include "tools/key_range.h"
#include "tools/server_connection.h"
#include "tools/set_up_undo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kCheckQuery =
    "SELECT COUNT(*) FROM sysobjects WHERE OBJECTPROPERTY(id, N'IsTable') = 1";
constexpr const char* kOracleCheckQuery =
    "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'";

int Usage() {
    std::fprintf(stderr, "usage: vantrel-db init <folder> [--catalog NAME] [--login NAME] "
                         "[--key-range N] [--oracle]\n"
                         "       vantrel-db keys <folder> [--catalog NAME]\n"
                         "       vantrel-db new-range <folder> [--catalog NAME] [--key-range N]\n");
    return 2;
}

int RefuseKeyRange(const char* word) {
    std::fprintf(stderr,
                 "vantrel-db: the key range '%s' is refused: a key range is a whole number from 1 "
                 "to %s\n",
                 word, tools::GroupedDigits(tools::kKeyRanges).c_str());
    return Usage();
}

// "vantrel-db keys <folder> [--catalog NAME]": the range of the folder's database and how much of
// it is used.
int ShowKeys(int argc, char** argv) {
    std::string catalog = "VANTREL";
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--catalog") != 0 || i + 1 >= argc)
            return Usage();
        catalog = argv[++i];
    }
    const std::string file = std::string(argv[2]) + "/" + catalog + ".db";
    const tools::KeyRangeUse use = tools::ReadKeyRangeUse(file);
    const auto grouped = [](long long number) { return tools::GroupedDigits(number); };
    std::printf("database:    %s\n", file.c_str());
    if (use.range == 0) {
        std::printf("key range:   none kept (a database made before the ranges were kept): no "
                    "bound\n");
        std::printf("last key:    %s\n", grouped(use.current).c_str());
        return 0;
    }
    const long long size = use.last - use.first;
    std::printf("key range:   %d (keys %s to %s)\n", use.range, grouped(use.first + 1).c_str(),
                grouped(use.last).c_str());
    std::printf("last key:    %s\n", grouped(use.current).c_str());
    std::printf("used:        %s of %s keys (%.1f%%), %s left\n", grouped(use.Used()).c_str(),
                grouped(size).c_str(), 100.0 * static_cast<double>(use.Used()) / size,
                grouped(use.Left()).c_str());
    return 0;
}

// The key range the option gives: a word of decimal digits alone (no sign, no blank) whose
// number is from 1 to tools::kKeyRanges; 0 for any other word.
int KeyRange(const char* word) {
    long range = 0;
    for (const char* p = word; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        range = range * 10 + (*p - '0');
        if (range > tools::kKeyRanges)
            return 0;
    }
    return range >= 1 ? static_cast<int>(range) : 0;
}

// "vantrel-db new-range <folder> [--catalog NAME] [--key-range N]": a copied installation takes
// a key range of its own (the one named, or one drawn) and becomes an installation of its own.
int NewRange(int argc, char** argv) {
    std::string catalog = "VANTREL";
    int range = 0;
    for (int i = 3; i < argc; ++i) {
        if (i + 1 >= argc)
            return Usage();
        if (std::strcmp(argv[i], "--catalog") == 0) {
            catalog = argv[++i];
        } else if (std::strcmp(argv[i], "--key-range") == 0 && range == 0) {
            range = KeyRange(argv[++i]);
            if (range == 0)
                return RefuseKeyRange(argv[i]);
        } else {
            return Usage();
        }
    }
    const std::string file = std::string(argv[2]) + "/" + catalog + ".db";
    const int taken = tools::GiveCopyItsOwnRange(file, range);
    std::printf("database:    %s\n", file.c_str());
    std::printf("key range:   %d (new records take the keys from %s to %s)\n", taken,
                tools::GroupedDigits(taken * tools::kKeyRangeSize + 1).c_str(),
                tools::GroupedDigits((taken + 1) * tools::kKeyRangeSize - 1).c_str());
    return 0;
}

// The first column of the check query's row, read through a connection opened as the system
// opens it.
std::string CheckQuery(const tools::DatabaseSetupResult& result, const char* query) {
    _RecordsetPtr rows = tools::OpenServerConnection(result)->Execute(
        CComBSTR(std::string_view(query)), nullptr, adCmdText);
    CComVariant value = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
    value.ChangeType(VT_BSTR);
    return CComBSTR(value.bstrVal).ToAnsi();
}

} // namespace

int main(int argc, char** argv) {
    const bool newRange = argc >= 3 && std::strcmp(argv[1], "new-range") == 0;
    if (argc >= 3 && (std::strcmp(argv[1], "keys") == 0 || newRange)) {
        try {
            return newRange ? NewRange(argc, argv) : ShowKeys(argc, argv);
        } catch (const platform::dbserver::ServerError& error) {
            std::fprintf(stderr, "vantrel-db: %s\n",
                         platform::com::AnsiToUtf8(error.what()).c_str());
            return 1;
        }
    }
    if (argc < 3 || std::strcmp(argv[1], "init") != 0)
        return Usage();
    tools::DatabaseSetup setup;
    setup.folder = argv[2];
    setup.demo_user = "demo";
    setup.demo_configuration = true;
    // The demo user's password is never shown: it is chosen through the environment (not the
    // command line, which other users can read) or made at random.
    // The variable holds the terminal's text (UTF-8); the password is kept in code page 1252, as
    // the login compares it, and one that the code page cannot hold is refused before anything is
    // written.
    if (const char* password = std::getenv("VANTREL_DEMO_PASSWORD");
        password != nullptr &&
        !platform::com::WideToAnsiExact(platform::ado::Utf8ToWide(password), setup.demo_password)) {
        std::fprintf(stderr,
                     "vantrel-db: the password in VANTREL_DEMO_PASSWORD is refused: %s; nothing "
                     "is written\n",
                     database::kPasswordCodePageRule);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--oracle") == 0) {
            setup.oracle = true; // an Oracle database, served by the Oracle personality
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        if (std::strcmp(argv[i], "--catalog") == 0) {
            setup.catalog = argv[++i];
        } else if (std::strcmp(argv[i], "--login") == 0) {
            setup.login = argv[++i];
        } else if (std::strcmp(argv[i], "--key-range") == 0) {
            if (setup.key_range != 0) {
                std::fprintf(stderr, "vantrel-db: --key-range is given more than once\n");
                return Usage();
            }
            setup.key_range = KeyRange(argv[++i]);
            if (setup.key_range == 0)
                return RefuseKeyRange(argv[i]);
        } else {
            return Usage();
        }
    }
    // A set-up stopped by a signal removes what it made, as a failed one does.
    tools::UndoSetUpOnSignals();
    try {
        const tools::DatabaseSetupResult result = tools::CreateDatabase(setup);
        // The set-up has opened the database; the check query runs before anything is shown.
        const char* query = setup.oracle ? kOracleCheckQuery : kCheckQuery;
        const std::string checked = CheckQuery(result, query);
        std::printf("database:    %s\n", result.database_file.c_str());
        std::printf("ini file:    %s\n", result.ini_file.c_str());
        std::printf("key file:    %s\n", result.key_file.c_str());
        std::printf("login:       %s (password enciphered in the ini file)\n",
                    result.login.c_str());
        std::printf(
            "key range:   %d (new records take the keys from %s to %s)\n", result.key_range,
            tools::GroupedDigits(result.key_range * tools::kKeyRangeSize + 1).c_str(),
            tools::GroupedDigits((result.key_range + 1) * tools::kKeyRangeSize - 1).c_str());
        std::printf("demo user:   %s (%s; VTL_USER keeps its cipher text)\n",
                    result.demo_user.c_str(),
                    setup.demo_password.empty()
                        ? "random password, not shown: set VANTREL_DEMO_PASSWORD to choose one"
                        : "password from VANTREL_DEMO_PASSWORD");
        std::printf("check query: %s\n", query);
        std::printf("result:      %s\n", checked.c_str());
        return 0;
    } catch (const platform::dbserver::ServerError& error) {
        // The set-up's texts are the system's (code page 1252); the terminal reads UTF-8.
        std::fprintf(stderr, "vantrel-db: %s\n", platform::com::AnsiToUtf8(error.what()).c_str());
    } catch (const _com_error& error) {
        std::fprintf(stderr, "vantrel-db: %s\n",
                     platform::com::AnsiToUtf8(error.Description().ToAnsi()).c_str());
    }
    return 1;
}
