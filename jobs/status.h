#pragma once
// STATUS: the session's status front, made with the session and kept for its life; it answers
// the status questions of the substitutions. Its table of status definitions is empty: no key
// names a status, no record has one, every icon is the default one and no transition applies.
// Used on the session's thread.

#include "script/subst_status.h"

class STATUS : public ISubstStatus {
public:
    // The icon of a status that has none, and of a record without status.
    static constexpr const char* kDefaultIcon = "sta00000.ico";

    STATUS() = default;
    virtual ~STATUS() = default;
    STATUS(const STATUS&) = delete;
    STATUS& operator=(const STATUS&) = delete;

    const char* GetStatusNameByKey(const char* key) override;
    const char* GetStatusIconByKey(const char* key) override;
    const char* GetStatusKey(VTL_DB_WD* context) override;
    const char* GetStatusName(VTL_DB_WD* context) override;
    const char* GetStatusNameText(VTL_DB_WD* context) override;
    const char* GetStatusIcon(VTL_DB_WD* context) override;
    const char* GetStatusFieldName(VTL_DB_WD* context) override;
    const char* GetStartStatusKey(VTL_DB_WD* context) override;
    const char* GetOnEnterByKey(const char* key) override;
    std::unique_ptr<ISubstStatusChanges> NewChangeStatusDefList(VTL_DB_WD* context,
                                                                const char* sourceKey) override;
    std::unique_ptr<ISubstStatusChanges> NewChangeStatusDefListAll(VTL_DB_WD* context) override;
};
