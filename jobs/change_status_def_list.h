#pragma once
// ChangeStatusDefList: a cursor over the transitions that the status definitions listed for a
// record (those that apply from its status, or all of them), and the texts the substitutions make
// of them. The entries belong to the definitions and must outlive the list; one thread uses a
// list.

#include "jobs/change_status_def.h"
#include "script/subst_status.h"

#include <vector>

class ChangeStatusDefList : public ISubstStatusChanges {
public:
    // The cursor stands on the first entry.
    explicit ChangeStatusDefList(std::vector<const ChangeStatusDef*> entries);

    std::optional<std::string> GetTargetKeysText() const override;
    std::optional<std::string> GetIdsText(int filter) const override;
    int SeekById(std::uint32_t id) override;
    const char* GetTargetKey() const override;
    const char* GetName() const override;
    bool IsBackward() const override;
    bool IsImport() const override;

private:
    // The entry at the cursor, or null past the end.
    const ChangeStatusDef* current() const;

    std::vector<const ChangeStatusDef*> m_entries;
    std::size_t m_cursor = 0;
};
