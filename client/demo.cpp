/*
 * Runs the demonstration as a fixed sequence of sections, each printing its own part of the
 * output. The sections defined here need no database: they show texts, scanning, the error log,
 * the password cipher and text expansion, and the calls after them reach into the demo_*.h
 * headers. Before the first section the current folder is searched for the key file and for
 * entries named "demo-...", and a find ends the run. A section that reports a failure does not
 * stop the later ones; the failures are counted and decide the exit status at the end.
 */
#include "client/demo.h"

#include "base/error_log.h"
#include "base/password_cipher.h"
#include "base/product_identity.h"
#include "base/shipped_texts.h"
#include "base/text_scan.h"
#include "base/utex_dic.h"
#include "client/demo_conditions.h"
#include "client/demo_configuration.h"
#include "client/demo_database.h"
#include "client/demo_doc_types.h"
#include "client/demo_drag_drop.h"
#include "client/demo_event_log.h"
#include "client/demo_export.h"
#include "client/demo_failures.h"
#include "client/demo_folder.h"
#include "client/demo_function_call.h"
#include "client/demo_import.h"
#include "client/demo_interaction.h"
#include "client/demo_journal.h"
#include "client/demo_key_gen.h"
#include "client/demo_links.h"
#include "client/demo_login.h"
#include "client/demo_menu.h"
#include "client/demo_named_objects.h"
#include "client/demo_plugins.h"
#include "client/demo_record_write.h"
#include "client/demo_replication.h"
#include "client/demo_session_interface.h"
#include "client/demo_startup.h"
#include "client/demo_status.h"
#include "client/demo_text_lists.h"
#include "client/exit_status.h"
#include "client/terminal.h"
#include "platform/com/code_page.h"
#include "platform/crypto/key_file.h"
#include "script/qelenv.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void ShowProductIdentity() {
    PrintSection("Product");
    CProductIdentity* identity = CProductIdentity::GetInstance();
    PrintLine(identity->GetHeadline());
    PrintLine(identity->GetFullTitle() + " " + identity->GetVersionNumberText() + " (" +
              identity->GetYear() + ")");
    PrintLine(identity->GetVersionText());
}

// The scan is given the address of the cursor, so each call goes on where the last one stopped; a
// null return ends the loop. The cursor points into the string's own buffer, so line must stay
// alive and unchanged in length while arguments are read.
void ShowArgumentScan() {
    PrintSection("Argument scan");
    std::string line = "  copy 'my file.txt' (a b) \"target dir\"";
    PrintLine("splitting: " + line);
    char* cursor = line.data();
    while (char* arg = getnextarg(&cursor))
        PrintLine(std::string("  argument: [") + arg + "]");
}

// Writes one entry and then prints the whole of errlog.err from the working folder, so entries
// that were there before are shown too. When the file cannot be opened, nothing follows the
// heading line.
void ShowErrorLog() {
    PrintSection("Error log");
    errplog(1, "Demonstration entry from the console client");
    PrintLine("errlog.err now holds:");
    if (std::FILE* f = std::fopen("errlog.err", "r")) {
        // A log line longer than 1023 characters arrives in several pieces, and each piece is
        // printed as a line of its own.
        char buf[1024];
        while (std::fgets(buf, sizeof buf, f)) {
            // fgets keeps the newline, which would otherwise be printed besides the line end. A
            // piece of an overlong line, or a last line without a line end, has none, hence the
            // test.
            std::string text = buf;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            PrintLine("  " + text);
        }
        std::fclose(f);
    }
}

void ShowMessageText() {
    PrintSection("Text dictionaries");
    UtexRef texts;
    texts.Open(base::ShippedUtexPathList().c_str());
    for (const char* id : {"MSG1600", "GUI1458"}) {
        // An id without a text is shown by the id itself, as in "MSG1600: MSG1600", so a null
        // pointer never reaches the string.
        const char* text = texts.GetText(id);
        PrintLine(std::string(id) + ": " + (text ? text : id));
    }
}

void ShowPasswordCipher() {
    PrintSection("Password cipher");
    const std::string keyFile = platform::crypto::key_file_path();
    // RunDemo has already refused a folder where this same path exists, so no earlier key is
    // replaced here. Without a key file the section ends before anything is enciphered.
    if (!platform::crypto::write_key_file(keyFile)) {
        PrintDemoFailure("cannot create the key file " + keyFile);
        return;
    }
    PrintLine("new installation key written to " + keyFile);
    // The last two characters are single bytes outside ASCII, so size() is 8: six letters and two
    // escapes. They show that such bytes survive the way there and back.
    const std::string password = "Geheim\xe4\xdf";
    char cipher[128];
    char plain[128];
    const int enciphered =
        CSWProtect::cipherPwd(password.c_str(), int(password.size()), cipher, sizeof cipher);
    // The cipher is handled as text that ends with a zero byte: its length is counted up to that
    // byte, and the line below prints it the same way.
    const int deciphered =
        CSWProtect::decipherPwd(cipher, int(std::string(cipher).size()), plain, sizeof plain);
    PrintLine("cipherPwd   -> " + std::to_string(enciphered) + "  " + cipher);
    PrintLine("decipherPwd -> " + std::to_string(deciphered) + "  " +
              (password == plain ? "the password comes back unchanged" : "MISMATCH"));
}

void ShowExpansion() {
    PrintSection("Text expansion");
    QELENV env;
    env.exec("PRG=c:/Prog/Bin/Tool.EXE");
    env.exec("DAY=20091231");
    env.exec("N=3.5");
    // UNSET is the one name in this text that gets no value above, so its placeholder shows what
    // happens to an unknown name. The others each use a different format on the three values set.
    const char* text = "$(PRG:|a) in $(PRG:p|-), file $(PRG:F), on $(DAY:d10), n=$(N:n08.2), "
                       "$(UNSET:-default)";
    PrintLine(std::string("text:     ") + text);
    PrintLine("expanded: " + env.expand(text));
}

// What an earlier demonstration left that a new one would have to make again: the key file, else
// the first of its databases ("demo-..." in the current folder); empty when there is none.
std::string EarlierRunsLeftover() {
    // The calls that take the error code report through it instead of throwing: a folder that
    // cannot be opened gives no entries and so counts as one without leftovers.
    std::error_code error;
    const std::string keyFile = platform::crypto::key_file_path();
    if (std::filesystem::exists(keyFile, error))
        return keyFile;
    // A folder is listed in no particular order, so the names are collected and the smallest is
    // returned: with "demo-login" and "demo-conditions" the message names "demo-conditions". The
    // empty list is handled apart because it has no smallest element to read.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("demo-"))
            names.push_back(name);
    }
    return names.empty() ? "" : *std::min_element(names.begin(), names.end());
}

} // namespace

int RunDemo() {
    // Each section makes its database and the key file anew in the current folder: a folder
    // that holds them from an earlier run is refused before anything is written.
    if (const std::string leftover = EarlierRunsLeftover(); !leftover.empty())
        return Fail(kExitOther, "demo: the current folder holds " +
                                    platform::com::Utf8ToAnsi(leftover) +
                                    " of an earlier run; the demonstration makes its databases "
                                    "and key file anew and runs in a folder without them");
    ShowProductIdentity();
    ShowArgumentScan();
    ShowErrorLog();
    ShowMessageText();
    ShowPasswordCipher();
    ShowExpansion();
    ShowDatabaseConnection();
    ShowLogin();
    ShowStartupAndRole();
    ShowConfiguration();
    ShowChangeJournal();
    ShowRecordWrite();
    ShowEventLog();
    ShowFolder();
    ShowKeyGeneration();
    ShowConditions();
    ShowClientInteraction();
    ShowFunctionCall();
    ShowSessionInterface();
    ShowMenu();
    ShowDocumentTypes();
    ShowTextLists();
    ShowNamedObjects();
    ShowReplication();
    ShowPlugins();
    ShowDragAndDrop();
    ShowStatusChange();
    ShowElementLinks();
    // The argument is evaluated first, so the export has finished before the import starts with
    // its result.
    ShowImport(ShowExport());
    if (const int failures = DemoFailureCount(); failures > 0)
        return Fail(kExitOther, "demo: " + std::to_string(failures) +
                                    (failures == 1 ? " step" : " steps") +
                                    " failed (the lines above and errlog.err tell which)");
    return kExitDone;
}
