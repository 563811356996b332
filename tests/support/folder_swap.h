#pragma once
// Another process's swap of a folder for a link to a folder elsewhere, put at a chosen step of a
// function that walks the folder (through fault_look.h and fault_remove.h): right after the
// function looked at the folder, or just before it removes an entry inside it. The folder is
// moved aside, not removed, so that a test can tell whether the function went on inside it. One
// object at a time (it holds both stand-ins); any thread.

#include "support/fault_look.h"
#include "support/fault_remove.h"

#include <optional>
#include <string>

namespace testsupport {

class FolderSwap {
public:
    enum class When { OnceLookedAt, WhileInside };

    // Arms the swap of folder (moved to aside, a link to target put in its place): after the
    // first look at folder, or before the first removal of the entry inside it.
    FolderSwap(When when, const std::string& folder, const std::string& aside,
               const std::string& target, const std::string& inside);
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

    // Whether the swap was made.
    bool Swapped() const { return m_swapped; }

private:
    bool m_swapped = false;
    std::optional<FaultLook> m_looks;
    std::optional<FaultRemove> m_removals;
};

} // namespace testsupport
