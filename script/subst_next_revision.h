#pragma once
// SubstFuncNextRevision: "(NextRevision [KEYFIELD ...])", the revision key for a new revision of
// the current record, counted over the revisions of the same element (the rows whose key fields,
// IDENT by default, equal the record's) in its history folder and in its entity type's base
// folder. With no such row: the configured start key (attribute HIS_StartKey) or the range's
// default; when the record's own revision is held by no row: that revision; else the key after
// the highest revision of both folders (longer first, then higher without regard to case), in the
// range of the attribute HIS_KeyGenRange. Declined when the folders cannot be read or no key field
// is left; a key field the record lacks is logged (4169) and skipped. Nothing is reserved. Only in
// a working-data context; keeps nothing between calls.

#include "script/subst_func.h"

class SubstFuncNextRevision : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstFuncNextRevision"; }
    std::string_view callPrefix() const override { return "("; }
};
