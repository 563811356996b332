// The outside texts of status changes: "___ChangeStatus"'s argument words, and the attribute
// values of the status configuration (names, conditions, commands, rights definitions, KeepLock,
// Backward and Import) given to a status and a transition, each attribute also named by the text.
// The reader keeps its promises: options are whole, unknown words begin with "-", "-sele" comes
// with its name, nothing is longer than the text, and a transition has at most ten conditions
// and commands.
#include "functions/builtins/change_status_words.h"
#include "fuzz/fuzz_support.h"
#include "jobs/change_status_def.h"
#include "jobs/status_attributes.h"
#include "jobs/status_def.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckWords(const char* text, std::size_t length) {
    const builtins::ChangeStatusWords words = builtins::ReadChangeStatusWords(text);
    Require(!words.selectionOnly || !words.selectionName.empty());
    Require(words.selectionName.size() <= length && words.uidName.size() <= length);
    Require(!words.target || words.target->size() <= length);
    for (const std::string& word : words.unknown)
        Require(!word.empty() && word[0] == '-' && word.size() <= length);
}

void CheckAttributes(const char* text) {
    StatusDef status(nullptr, "00001");
    for (const char* name : {"Name", "Default", "Icon", "OnEnter", "OnChangeRights", "OnChange",
                             "setRights", "KeepLock", text})
        ReadStatusAttribute(status, name, text);
    ReadStatusAttribute(status, text, "x");
    Require(status.GetIcon() != nullptr);
    ChangeStatusDef change(nullptr, "00001", "00002");
    for (int round = 0; round < 12; ++round) {
        for (const char* name : {"Name", "Condition1", "Command", "Command7", "Backward", "Import"})
            ReadChangeStatusAttribute(change, name, text);
        ReadChangeStatusAttribute(change, text, "x");
    }
    Require(change.GetCondition(ChangeStatusDef::kSlots) == nullptr);
    Require(change.GetCommand(ChangeStatusDef::kSlots) == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Unknown items of rights definitions are written to the error log of the directory.
    fuzzsupport::EnterWorkDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at the first NUL, as the callers' texts do.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* text = input.c_str();
    const std::size_t length = std::strlen(text);
    CheckWords(text, length);
    CheckAttributes(text);
    return 0;
}
