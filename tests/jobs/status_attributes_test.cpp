// The attribute rules of the status configuration: which names a status and a transition know,
// what blank values do, the rights definitions with their unknown items, the KeepLock, Backward
// and Import values and the ten condition and command slots.
#include "jobs/change_status_def.h"
#include "jobs/status_attributes.h"
#include "jobs/status_def.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Attributes = std::vector<std::pair<const char*, const char*>>;

// The status's fields as one text: name|default|icon|onEnter|onChange|keepLock.
std::string Fields(const StatusDef& status) {
    // An untouched status reads "||sta00000.ico|||-": the icon has a default, the other texts are
    // empty. Expectations with that text therefore mean that the attribute was ignored.
    return status.GetNameText() + "|" + status.GetDefault() + "|" + status.GetIcon() + "|" +
           status.GetOnEnter() + "|" + status.GetOnChange() + "|" +
           (status.GetKeepLock() ? "keep" : "-");
}

// Names match by their beginning and without regard to case, so "NAMEtext" is a name and
// "defaults" a condition. "OnChangeRights" must be recognised before "OnChange", or its rights
// would end up as the command; its row expects an empty command.
TEST(StatusAttributes, ANameIsKnownByItsFirstWordInTableOrder) {
    struct Case {
        Attributes attributes;
        const char* want;
    } const kCases[] = {
        {{{"Name", "#TxSTAT001"}, {"Default", "TRUE"}, {"Icon", "a.ico"}},
         "#TxSTAT001|TRUE|a.ico|||-"},
        {{{"NAMEtext", "N"}, {"defaults", "C"}, {"iconFile", "b.ico"}}, "N|C|b.ico|||-"},
        {{{"OnEnter", "Enter x"}, {"OnChange", "Leave"}}, "||sta00000.ico|Enter x|Leave|-"},
        {{{"OnChangeRights", "OwnerRights=+W"}}, "||sta00000.ico|||-"},
        {{{"Unknown", "x"}, {"Status", "00009"}, {"", "x"}}, "||sta00000.ico|||-"},
        // A later attribute of a kind replaces an earlier one.
        {{{"Name", "A"}, {"Name2", "B"}, {"OnEnter", "E1"}, {"OnEnter", "E2"}},
         "B||sta00000.ico|E2||-"},
        // Blank values clear the condition and the commands, and leave name and icon.
        {{{"Name", "A"},
          {"Icon", "i.ico"},
          {"Default", "TRUE"},
          {"OnEnter", "E"},
          {"OnChange", "C"},
          {"Name", " "},
          {"Icon", ""},
          {"Default", "\t"},
          {"OnEnter", ""},
          {"OnChange", " "}},
         "A||i.ico|||-"},
        {{{"KeepLock", "1"}}, "||sta00000.ico|||keep"},
        {{{"KeepLock", "TRUE"}}, "||sta00000.ico|||keep"},
        {{{"KeepLock", "10"}}, "||sta00000.ico|||keep"},
        {{{"KeepLock", "true"}, {"KeepLock", "yes"}}, "||sta00000.ico|||keep"},
        {{{"KeepLock", "1"}, {"KeepLock", " "}}, "||sta00000.ico|||keep"},
        {{{"KeepLock", "1"}, {"KeepLock", "0"}}, "||sta00000.ico|||-"},
        {{{"KeepLock", "1"}, {"KeepLock", "False"}}, "||sta00000.ico|||-"},
        {{{"KeepLock", "yes"}}, "||sta00000.ico|||-"},
    };
    for (const Case& c : kCases) {
        // A new status for each case, so no value carries over. Within a case the attributes are
        // read in order, and that order is what the replacing and clearing rows test.
        StatusDef status(nullptr, "00001");
        std::string names;
        for (const auto& [name, value] : c.attributes) {
            // KeepLock has three outcomes: "1", "10" and "true" set it, "0" and "False" clear it,
            // and anything else, blank or "yes", leaves it as it was. That is why "true" followed
            // by "yes" keeps the lock while "yes" alone does not set it.
            ReadStatusAttribute(status, name, value);
            names += std::string(name) + "=" + value + " ";
        }
        EXPECT_EQ(Fields(status), c.want) << names;
    }
}

TEST(StatusAttributes, RightsDefinitionsReplaceTheirKindAndNameUnknownItems) {
    // The log is compared as a whole at the end, so messages left by earlier tests must be gone
    // first.
    std::remove("errlog.err");
    StatusDef status(nullptr, "00003");
    ReadStatusAttribute(status, "setRights", "OwnerRights=+W+D Group=ENG");
    // The second definition replaces the first completely, including the group it does not
    // mention. The unknown Colour item is logged but does not stop DefaultRights from being taken.
    ReadStatusAttribute(status, "setRights", "DefaultRights=-W-D Colour=red");
    EXPECT_EQ(status.GetSetRights().GetGroup(), nullptr) << "replaced";
    EXPECT_EQ(status.GetSetRights().GetGranted(), 0u);
    // W is 0x2 and D is 0x4, together 0x6; moved up by 20 bits this gives 0x600000. The owner's +W
    // further down stays unshifted at 0x2.
    EXPECT_EQ(status.GetSetRights().GetDenied(), (0x2u | 0x4u) << 20);
    ReadStatusAttribute(status, "setRights", "  ");
    EXPECT_EQ(status.GetSetRights().GetDenied(), (0x2u | 0x4u) << 20) << "blank leaves them";
    ReadStatusAttribute(status, "OnChangeRights", "World=ALL OwnerRights=+W");
    EXPECT_STREQ(status.GetOnChangeRights().GetWorldGroup(), "ALL");
    EXPECT_EQ(status.GetOnChangeRights().GetGranted(), 0x2u);
    // The two kinds are stored apart: reading OnChangeRights has not emptied the set rights.
    EXPECT_FALSE(status.GetSetRights().IsEmpty());

    // A key with a percent sign stays as it is; a status without key is "<<unknown>>".
    StatusDef percent(nullptr, "5%s");
    ReadStatusAttribute(percent, "setRights", "Size=1");
    StatusDef keyless(nullptr, "");
    ReadStatusAttribute(keyless, "OnChangeRights", "Shape=round");
    // One message per unknown item, in the order of the calls, each with the key of its status.
    // Known items leave no message.
    EXPECT_EQ(testsupport::LogMessages(2473),
              (std::vector<std::string>{
                  "Status configuration at \"00003\": right definition: unknown argument "
                  "\"Colour=red\"",
                  "Status configuration at \"5%s\": right definition: unknown argument \"Size=1\"",
                  "Status configuration at \"<<unknown>>\": right definition: unknown argument "
                  "\"Shape=round\""}));
}

// The transition's fields as one text: name|conditions;|commands;|flags.
std::string Fields(const ChangeStatusDef& change) {
    std::string text = change.GetNameText() + "|";
    // Slots are filled from 0 without gaps, so the first null is the end. The loop also stops when
    // all ten are in use, because index 10 answers null.
    for (int i = 0; change.GetCondition(i) != nullptr; ++i)
        text += std::string(change.GetCondition(i)) + ";";
    text += "|";
    for (int i = 0; change.GetCommand(i) != nullptr; ++i)
        text += std::string(change.GetCommand(i)) + ";";
    return text + "|" + (change.IsBackward() ? "B" : "-") + (change.IsImport() ? "I" : "-");
}

// Condition needs exactly one digit after it, so "Condition", "Condition10" and "Conditions" are
// ignored, while Command may also stand alone. Blank conditions and commands take no slot.
TEST(StatusAttributes, TransitionsFillTheirSlotsInOrder) {
    struct Case {
        Attributes attributes;
        const char* want;
    } const kCases[] = {
        {{{"Name", "#TxSTAT101"}, {"Name", " "}}, "#TxSTAT101|||--"},
        // The digit does not choose the slot.
        {{{"Condition7", "c1"}, {"Condition0", "c2"}, {"command", "x"}, {"Command3", "y"}},
         "|c1;c2;|x;y;|--"},
        {{{"Condition", "no digit"},
          {"Condition10", "two digits"},
          {"Command12", "two digits"},
          {"Conditions", "a letter"},
          {"Condition1", " "},
          {"Command", ""}},
         "|||--"},
        {{{"Backward", "1"}, {"Import", "TRUE"}}, "|||BI"},
        {{{"Backward", " 1"}, {"Import", "true, really"}}, "|||BI"},
        {{{"Backward", "2"}, {"Import", "yes"}}, "|||--"},
        {{{"Backward", "TRUE"}, {"Backward", ""}}, "|||--"},
        {{{"Import", "1"}, {"Import", "0"}}, "|||--"},
    };
    for (const Case& c : kCases) {
        ChangeStatusDef change(nullptr, "00001", "00002");
        std::string names;
        for (const auto& [name, value] : c.attributes) {
            // The flags look at the start of the value: " 1" and "true, really" set them. Unlike
            // KeepLock, a blank value clears a flag, as the row with "TRUE" followed by "" shows.
            ReadChangeStatusAttribute(change, name, value);
            names += std::string(name) + "=" + value + " ";
        }
        EXPECT_EQ(Fields(change), c.want) << names;
    }
}

TEST(StatusAttributes, AnEleventhConditionOrCommandIsDropped) {
    ChangeStatusDef change(nullptr, "00001", "00002");
    for (int i = 0; i < 11; ++i) {
        const std::string text = "c" + std::to_string(i);
        // The names run from Condition0 to Condition9 and then back to Condition0 for i = 10. If
        // the digit chose the slot, "c10" would overwrite "c0"; instead it finds no free slot.
        ReadChangeStatusAttribute(change, ("Condition" + std::to_string(i % 10)).c_str(),
                                  text.c_str());
        ReadChangeStatusAttribute(change, "Command", text.c_str());
    }
    // Index 9 is the tenth and last slot and still holds the tenth value, so the eleventh did not
    // replace it.
    EXPECT_STREQ(change.GetCondition(9), "c9");
    EXPECT_STREQ(change.GetCommand(9), "c9");
    // Indexes outside 0 to 9 answer null on both sides instead of reading past the slots.
    EXPECT_EQ(change.GetCondition(10), nullptr);
    EXPECT_EQ(change.GetCommand(-1), nullptr);
}

TEST(StatusAttributes, IdsComeFromOneCounterAndNamesDefaultToTheTarget) {
    const ChangeStatusDef first(nullptr, "00001", "00002");
    ChangeStatusDef second(nullptr, "00002", "00003");
    // Only the difference is compared, since other tests in the same run also create transitions
    // and move the counter. Nothing may be constructed between the two.
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    // The fallback is the second key, the status the transition leads to, not the one it starts
    // from.
    EXPECT_EQ(first.GetDisplayName(), "00002") << "no name text";
    second.SetNameText("#TxSTAT104");
    EXPECT_EQ(second.GetDisplayName(), "#TxSTAT104") << "without a session nothing is expanded";
}

} // namespace
