/*
 * Checks how CMenuCommands turns an accelerator file into command records and how key texts become
 * numeric codes. The file tests read a file into a fresh table, walk the records by id and compare
 * them with the expected command and argument pairs. Rejected files are recognised by an empty
 * table together with a line in errlog.err, which is counted by its code or by its message and
 * path. Key texts are also given straight to ParseAccelKeys, where an invalid one shows as an
 * exception instead of a log line.
 */
#include "types/menu_commands.h"

#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Records = std::vector<std::pair<std::string, std::string>>; // command, argument

const char kReadError[] = "Unerwarteter Fehler beim Auslesen der Accelerator Datei: ";
// The literal is split after \xD6 because a hex escape runs on over all hex digits that follow,
// and the f of the next word is one.
const char kOpenError[] = "Unerwarteter Fehler beim \xD6"
                          "ffnen der Accelerator Datei: ";

Records AllRecords(CMenuCommands& table) {
    Records records;
    // Ids have no gaps, so the first id without a record ends the walk. A table that took nothing
    // from its file already has no record at its first id.
    for (int id = table.GetFirstCommandId(); const auto* record = table.GetCommand(id); ++id)
        records.emplace_back(record->m_command, record->m_argument);
    return records;
}

// How many lines of the error log carry the message followed by the path.
int LogLines(const std::string& message, const std::string& path) {
    const std::string log = testsupport::ReadFile("errlog.err");
    const std::string line = message + path;
    int count = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

TEST(AcceleratorFile, LinesGiveOneRecordPerKeyCombination) {
    const std::string longCommand(100000, 'x');
    struct Case {
        const char* name;
        std::string content;
        Records want;
    };
    // A later line with the same code replaces the command in the earlier record's place. In the
    // F5 case CTRL+F5 gives 0x090074 while F5+CTRL and F5 both give 0x010074, so Again overwrites
    // Reload and two records remain. ESC, ESCAPE and EXIT likewise share one code, which leaves
    // only C of the first three.
    const Case kCases[] = {
        {"comment and one binding", "# the keys\nCTRL+S=Save\n", {{"Save", ""}}},
        {"blanks and argument",
         "   CTRL + S  =   Save   all  the files \t\r\n",
         {{"Save", "all  the files"}}},
        {"skipped lines",
         "; comment\n\n   \t\nno equals sign\n  # indented comment\nALT+X=Exit",
         {{"Exit", ""}}},
        {"same combination twice keeps its place with the later command",
         "CTRL+S=Save\nALT+X=Exit\nctrl + s = SaveAs copy\n",
         {{"SaveAs", "copy"}, {"Exit", ""}}},
        {"F5+CTRL is F5 alone",
         "CTRL+F5=Refresh\nF5+CTRL=Reload\nF5=Again\n",
         {{"Refresh", ""}, {"Again", ""}}},
        {"escape names and enter",
         "CTRL+ESC=A\nCTRL+ESCAPE=B\nCTRL+EXIT=C\nCTRL+ENTER=D\n",
         {{"C", ""}, {"D", ""}}},
        {"bytes above 127 leave the key text",
         "CTRL+\xC4S=Save \xE4rger\n",
         {{"Save", "\xE4rger"}}},
        {"very long line", "CTRL+S=" + longCommand + " tail\n", {{longCommand, "tail"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : kCases) {
        testsupport::WriteFile("keys.acc", c.content);
        CMenuCommands table(nullptr, nullptr);
        table.ReadAcceleratorFile("keys.acc");
        EXPECT_EQ(AllRecords(table), c.want) << c.name;
    }
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 12345), 0);
}

TEST(AcceleratorFile, AnInvalidKeyTextRejectsTheWholeFile) {
    const std::string longKey(100000, 'A');
    const std::string kKeyTexts[] = {"CTRL++X", "CTRL+F13", "CTRL+HOME", "A+B",
                                     "+X",      "CTRL+F0",  "DEL+INS",   longKey};
    int logged = 0;
    for (const std::string& keyText : kKeyTexts) {
        // The counter makes the path different for each case, so the single match expected in the
        // log cannot come from an earlier one.
        const std::string path = "bad" + std::to_string(logged) + ".acc";
        // Valid bindings stand before and after the bad line: an empty table then shows that
        // records already read are dropped too, not just the rest of the file.
        testsupport::WriteFile(path, "CTRL+S=Save\n" + keyText + "=Bad\nALT+X=Exit\n");
        CMenuCommands table(nullptr, nullptr);
        table.ReadAcceleratorFile(path.c_str());
        EXPECT_TRUE(AllRecords(table).empty()) << keyText.substr(0, 20);
        EXPECT_EQ(LogLines(kReadError, path), 1) << keyText.substr(0, 20);
        ++logged;
        // Menu registrations still start at the first id.
        EXPECT_EQ(table.RegisterCommand(MenuCommandDesc{.command = "Save"}, 0), 1024);
    }
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 12345), logged);
}

TEST(AcceleratorFile, MissingFileIsSilentAndAFileThatFailsToReadIsLogged) {
    CMenuCommands table(nullptr, nullptr);
    table.ReadAcceleratorFile("missing.acc");
    table.ReadAcceleratorFile(nullptr);
    EXPECT_TRUE(AllRecords(table).empty());
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 12345), 0);

    // A directory of that name exists but cannot be read as a file, so it takes the logged path
    // and not the silent one for a missing file.
    std::filesystem::create_directory("keys.acc");
    table.ReadAcceleratorFile("keys.acc");
    EXPECT_TRUE(AllRecords(table).empty());
    EXPECT_EQ(LogLines(kOpenError, "keys.acc"), 1);
}

TEST(AcceleratorFile, AcceleratorCommandsAreNotInTheCommandIndex) {
    testsupport::WriteFile("keys.acc", "CTRL+S=Save\n");
    CMenuCommands table(nullptr, nullptr);
    table.ReadAcceleratorFile("keys.acc");
    EXPECT_EQ(table.FindCommandId("", "Save", nullptr), -1);
    // The accelerator record already holds id 1024. Registering the same command for a menu does
    // not find and share it but adds a second record under 1025.
    EXPECT_EQ(table.RegisterCommand(MenuCommandDesc{.command = "Save"}, 0), 1025);
    EXPECT_EQ(AllRecords(table), (Records{{"Save", ""}, {"Save", ""}}));
}

TEST(AcceleratorKeys, KeyTextsAndTheirCodes) {
    struct Case {
        const char* keyText;
        long long want; // -1: invalid
    };
    // The high part holds the modifiers: F5 alone has 0x01, CTRL adds 0x08, ALT 0x10 and SHIFT
    // 0x04, so all three together give 0x1D. A function key ends the text, which is why anything
    // after F5+ is ignored. F4294967297 is 2 to the 32nd plus 1 and would pass for F1 if the
    // number wrapped at 32 bits.
    const Case kCases[] = {
        {"CTRL+F5", 0x090074},
        {"ALT+X", 0x110058},
        {"F5+CTRL", 0x010074},
        {"F5+junk+junk", 0x010074},
        {"CTRL++X", -1},
        {"CTRL+F13", -1},
        {"CTRL+HOME", -1},
        {"A+B", -1},
        {"CTRL+ESC", 0x09001B},
        {"CTRL+ESCAPE", 0x09001B},
        {"CTRL+EXIT", 0x09001B},
        {"CTRL+ENTER", 0x09000D},
        {"", 0x010000},
        {"  ctrl  +Alt+shift+del", 0x1D002E},
        {"CTRL+CTRL+ins", 0x09002D},
        {"CTRL+", 0x090000},
        {"+X", -1},
        {"CTRL+ +X", -1},
        {"f1", 0x010070},
        {"F12", 0x01007B},
        {"F0", -1},
        {"F4294967297", -1},
        {"Fx", -1},
        {"E", 0x010045},
        {"CTRL+a", 0x090041},
        {"CTRL+1", 0x090031},
        {"CTRL+?", 0x0D00BF},
        {"ALT+\x01", -1},
        {"ALT+\xC4", -1},
        {"DEL+INS", -1},
        {"X+ENTER", -1},
        {"ENTER+F1", -1},
        {"HOME", -1},
    };
    for (const Case& c : kCases) {
        if (c.want < 0) {
            EXPECT_THROW(CMenuCommands::ParseAccelKeys(c.keyText), std::invalid_argument)
                << c.keyText;
        } else {
            EXPECT_EQ(CMenuCommands::ParseAccelKeys(c.keyText), static_cast<std::uint32_t>(c.want))
                << c.keyText;
        }
    }
}

} // namespace
