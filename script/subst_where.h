#pragma once
// subst_Where: "(Where [db=FOLDER] [CRITERION] TEMPLATE)" in the session's normal list: the
// template substituted with the first record of the folder (the named one, else the context's)
// that meets the criterion; an empty text without such a record. A read that fails (the
// selection, the record) fails the call, logged 4717. The last folder, criterion and
// record id are kept for 5 seconds on the process clock, so that a form with several calls for
// one record reads the database once; a change of the folder's records within that time is not
// seen. The cache belongs to the function, that is to the session's list, and is not guarded
// against other threads.

#include "script/subst_func.h"

#include <cstdint>
#include <string>

class subst_Where : public SubstFunc {
public:
    explicit subst_Where(SubstFuncList* owner);

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstWhere"; }
    // The template is configured text (a condition, say): in a line that is run it enters as
    // syntax, the values it takes from the record as data of that line.
    bool resultIsSyntax() const override { return true; }

private:
    // The cached record id for the folder and criterion, or -1.
    int cachedRecord(const std::string& folder, const std::string& criterion) const;
    void store(const std::string& folder, const std::string& criterion, int recordId);

    std::string m_folder;
    std::string m_criterion;
    int m_recordId = -1;
    std::int64_t m_storedAt;
    int m_validSeconds = 5;
};
