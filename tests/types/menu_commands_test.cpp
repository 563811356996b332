/*
 * Drives a command table that hands out consecutive ids from 1024, one for each distinct group,
 * command and argument, and looks the records up again by name and by id. Each test makes its own
 * table, and the rows of a case list run in order against that one table, so an expected value can
 * depend on the rows before it. The last test has two threads fill one table from opposite ends
 * and compares the ids they got.
 */
#include "types/menu_commands.h"

#include "platform/os/tooltip_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Parts left out go in as null, so a row can tell a missing part from an empty string.
MenuCommandDesc Desc(const char* group, const char* command, const char* argument = nullptr,
                     const char* text = nullptr, const char* bitmap = nullptr,
                     const char* tooltip = nullptr) {
    MenuCommandDesc desc;
    desc.group = group;
    desc.command = command;
    desc.argument = argument;
    desc.text = text;
    desc.bitmap = bitmap;
    desc.tooltip = tooltip;
    return desc;
}

TEST(MenuCommands, IdsFromFirstIdOnePerGroupCommandAndArgument) {
    CMenuCommands table(nullptr, nullptr);
    EXPECT_EQ(table.GetFirstCommandId(), 1024);
    struct Case {
        const char* group;
        const char* command;
        const char* argument;
        int want;
    };
    // Twelve rows use up eight ids, 1024 to 1031. A null argument or group counts as the empty
    // one, while a difference in case alone, as in doc and Doc, makes a new command.
    const Case kCases[] = {
        {"Main", "Open", nullptr, 1024},  {"Main", "Save", nullptr, 1025},
        {"Main", "Open", nullptr, 1024},  {"Main", "Open", "", 1024},
        {"Main", "Open", "doc", 1026},    {"Main", "Open", "doc", 1026},
        {"Main", "Open", "Doc", 1027},    {"Tools", "Open", nullptr, 1028},
        {nullptr, "Open", nullptr, 1029}, {"", "Open", nullptr, 1029},
        {"main", "Open", nullptr, 1030},  {"Main", "open", nullptr, 1031},
    };
    for (const Case& c : kCases) {
        const std::string what = std::string(c.group ? c.group : "(null)") + "/" + c.command + "/" +
                                 (c.argument ? c.argument : "(null)");
        EXPECT_EQ(table.RegisterCommand(Desc(c.group, c.command, c.argument), 0), c.want) << what;
        EXPECT_EQ(table.FindCommandId(c.group, c.command, c.argument), c.want) << what;
        const CTWydCommand<char>* record = table.GetCommand(c.want);
        ASSERT_NE(record, nullptr) << what;
        EXPECT_EQ(record->m_command, c.command) << what;
        EXPECT_EQ(record->m_argument, c.argument ? c.argument : "") << what;
    }
    // The rows above ended at 1031, so 1032 is the first id without a record; repeated
    // registrations used up none.
    EXPECT_EQ(table.GetCommand(1032), nullptr);
    // A negative id still finds a command another registration made.
    EXPECT_EQ(table.RegisterCommand(Desc("Main", "Save"), -1), 1025);
}

TEST(MenuCommands, UnknownAndRefusedCommandsAnswerMinusOneAndRegisterNothing) {
    CMenuCommands table(nullptr, nullptr);
    ASSERT_EQ(table.RegisterCommand(Desc("Main", "Open"), 0), 1024);
    struct Case {
        const char* group;
        const char* command;
        int id;
    };
    // Only Open is registered, under 1024. The command X is new, so giving an id with it is
    // refused even for 1025, the very id that a registration with id 0 would hand out next.
    const Case kCases[] = {
        {"Main", nullptr, 0}, {"Main", "", 0},     {"Main", nullptr, -1},  {"Main", "", -1},
        {"Main", "X", 1025},  {"Main", "X", 1023}, {"Main", "X", INT_MAX},
    };
    for (const Case& c : kCases) {
        const std::string what =
            std::string(c.command ? c.command : "(null)") + " id " + std::to_string(c.id);
        EXPECT_EQ(table.RegisterCommand(Desc(c.group, c.command), c.id), -1) << what;
        EXPECT_EQ(table.FindCommandId(c.group, c.command, nullptr), -1) << what;
    }
    // The refusals took no id: the slot after Open is still empty.
    EXPECT_EQ(table.GetCommand(1025), nullptr);
    EXPECT_EQ(table.FindCommandId("Other", "Open", nullptr), -1);
    EXPECT_EQ(table.FindCommandId("Main", "Open", "arg"), -1);
}

TEST(MenuCommands, GetCommandAtBounds) {
    CMenuCommands table(nullptr, nullptr);
    // Before the first registration even the first id has no record.
    EXPECT_EQ(table.GetCommandAt(1024), nullptr);
    for (const char* command : {"A", "B", "C"})
        table.RegisterCommand(Desc("", command), 0);
    struct Case {
        int id;
        const char* want; // null: no record
    };
    // A, B and C take 1024 to 1026, so 1023 and 1027 lie just outside on either side. An index
    // worked out as id minus 1024 would overflow an int for INT_MIN.
    const Case kCases[] = {{INT_MIN, nullptr}, {-1, nullptr}, {0, nullptr},    {1023, nullptr},
                           {1024, "A"},        {1026, "C"},   {1027, nullptr}, {INT_MAX, nullptr}};
    for (const Case& c : kCases) {
        const CTWydCommand<char>* record = table.GetCommandAt(c.id);
        if (c.want == nullptr) {
            EXPECT_EQ(record, nullptr) << c.id;
        } else {
            ASSERT_NE(record, nullptr) << c.id;
            EXPECT_EQ(record->m_command, c.want) << c.id;
        }
        EXPECT_EQ(table.GetCommand(c.id), record) << c.id;
    }
}

TEST(MenuCommands, FirstTextBitmapAndTooltipAreKept) {
    CMenuCommands table(nullptr, nullptr);
    // Registrations of one command in order: by lookup (id 0) or by its id (1024).
    struct Case {
        int id;
        const char* text;
        const char* bitmap;
        const char* tooltip;
        const char* wantText;
        const char* wantBitmap;
        bool wantToolTip;
    };
    // The rows build on each other. Empty strings in the second row leave the parts open, so
    // "Open" can still fill the text in the third; the fourth then adds only the bitmap and the
    // fifth only the tooltip.
    const Case kCases[] = {
        {0, nullptr, nullptr, nullptr, "", "", false},
        {0, "", "", "", "", "", false},
        {0, "Open", nullptr, nullptr, "Open", "", false},
        {0, "Open file", "open.bmp", nullptr, "Open", "open.bmp", false},
        {1024, "Other", "other.bmp", "Opens a file", "Open", "open.bmp", true},
        {0, nullptr, nullptr, "Another tip", "Open", "open.bmp", true},
    };
    for (const Case& c : kCases) {
        const std::string what = std::string("text ") + (c.text ? c.text : "(null)");
        EXPECT_EQ(
            table.RegisterCommand(Desc("Main", "Open", nullptr, c.text, c.bitmap, c.tooltip), c.id),
            1024)
            << what;
        const CTWydCommand<char>* record = table.GetCommand(1024);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_text, c.wantText) << what;
        EXPECT_EQ(record->m_bitmapName, c.wantBitmap) << what;
        EXPECT_EQ(table.HasToolTip(1024), c.wantToolTip) << what;
    }
    // "Another tip" from the last row has not replaced the first tooltip.
    EXPECT_EQ(platform::os::FindThreadToolTip(1024), "Opens a file");
    EXPECT_FALSE(table.HasToolTip(1025));

    // A command first known by its id (an accelerator-style record) gets its text filled once.
    ASSERT_EQ(table.RegisterCommand(Desc("Main", "Save"), 0), 1025);
    EXPECT_EQ(table.RegisterCommand(Desc("Main", "Save", nullptr, "Save"), 1025), 1025);
    EXPECT_EQ(table.RegisterCommand(Desc("Main", "Save", nullptr, "Save as"), 1025), 1025);
    EXPECT_EQ(table.GetCommand(1025)->m_text, "Save");
}

TEST(MenuCommandsThreads, SameCommandsGetSameIdsAndHeldRecordsStayValid) {
    // The process id keeps the lock name different between test processes running at the same
    // time.
    const std::string lockName = "MenuCommandsThreads" + std::to_string(getpid());
    CMenuCommands table(nullptr, lockName.c_str());
    constexpr int kCommands = 500;
    // The ids are stored by command number, not by call order, so the results of both directions
    // compare directly. A failed ASSERT in here leaves only the lambda; entries not reached by
    // then stay -1 and fail the range check after the joins.
    auto registerAll = [&table](bool backwards, std::vector<int>& ids) {
        ids.assign(kCommands, -1);
        std::vector<const CTWydCommand<char>*> held;
        for (int n = 0; n < kCommands; ++n) {
            const int i = backwards ? kCommands - 1 - n : n;
            const std::string command = "Command" + std::to_string(i);
            const std::string argument = std::to_string(i % 3);
            ids[i] = table.RegisterCommand(
                Desc(i % 2 ? "Odd" : "Even", command.c_str(), argument.c_str(), command.c_str()),
                0);
            // The pointers are kept while both threads go on adding commands, so growth of the
            // table must not move or free existing records.
            held.push_back(table.GetCommand(ids[i]));
            // Every record this thread holds is still the one it was given.
            for (const CTWydCommand<char>* record : {held.front(), held[held.size() / 2]})
                ASSERT_EQ(record->m_command.compare(0, 7, "Command"), 0);
        }
        // The records were held in call order, so the command number is worked out again from the
        // position: running backwards, position 0 is Command499 with argument 1.
        for (std::size_t n = 0; n < held.size(); ++n) {
            const int i = backwards ? kCommands - 1 - static_cast<int>(n) : static_cast<int>(n);
            ASSERT_EQ(held[n]->m_command, "Command" + std::to_string(i));
            ASSERT_EQ(held[n]->m_argument, std::to_string(i % 3));
        }
    };
    std::vector<int> forward, backward;
    // A thread passes on copies of its arguments, which a non-const reference cannot bind to;
    // std::ref lets the lambda fill the vectors out here.
    std::thread first(registerAll, false, std::ref(forward));
    std::thread second(registerAll, true, std::ref(backward));
    first.join();
    second.join();

    // Which command gets which id depends on how the threads interleave, so only agreement, range
    // and uniqueness are checked. 500 different ids between 1024 and 1523 leave no gap.
    EXPECT_EQ(forward, backward);
    std::vector<bool> seen(kCommands, false);
    for (int id : forward) {
        // The bounds are asserted first because the id indexes the vector below.
        ASSERT_GE(id, 1024);
        ASSERT_LT(id, 1024 + kCommands);
        EXPECT_FALSE(seen[id - 1024]) << "id " << id << " handed out twice";
        seen[id - 1024] = true;
    }
    // A command registered twice by the racing threads would have pushed the table past 1523.
    EXPECT_EQ(table.GetCommand(1024 + kCommands), nullptr);
}

} // namespace
