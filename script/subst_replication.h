#pragma once
// The replication functions of the session's normal list, answered by the session's replication
// state (interfaces/replication_state.h) for the context's record:
// - SubstReplStateCollect, "(ReplStateCollect)": adds the record to those whose states the next
//   state query reads together; inserts an empty text.
// - SubstReplState, "(ReplState[:id|:icon|:utex])": the record's replication state here as its
//   number, its icon file, its text key, or (any other form) its display text.
// - SubstReplNextRelaySite, "(ReplNextRelaySite [:]FROM TO)": the next site on the way from the
//   site FROM to the site TO (failures logged 1222).
// The first two also answer the keyword written without parentheses. All decline what they cannot
// answer and keep nothing between calls.

#include "script/subst_func.h"

class SubstReplStateCollect : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstReplStateCollect"; }
    std::vector<std::string_view> callPrefixes() const override {
        return {"(ReplStateCollect", "ReplStateCollect"};
    }
};

class SubstReplState : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstReplState"; }
    std::vector<std::string_view> callPrefixes() const override {
        return {"(ReplState", "ReplState"};
    }
};

class SubstReplNextRelaySite : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstReplNextRelaySite"; }
    std::string_view callPrefix() const override { return "(ReplNextRelaySite"; }
};
