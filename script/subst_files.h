#pragma once
// The file functions of the session's normal list. SubstFindFile, "(FindFile NAME DIRECTORIES
// [:FORMAT])": the path of the file as named, else of its file name in the first directory of
// the ";"-separated list that holds it, else in the current directory; nothing when none exists.
// SubstListFiles, "(ListFiles [-r] PATTERN)": the name of a new anonymous named map of the
// session that holds every file the wildcard pattern finds (its path = its name; with "-r" also
// those of the subdirectories, each directory entered once, with their paths relative to the
// pattern's directory joined by "/"). The arguments may hold calls and references. Keep nothing
// between calls.

#include "script/subst_func.h"

class SubstFindFile : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstFindFile"; }
    std::string_view callPrefix() const override { return "("; }
};

class SubstListFiles : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override {
        return "#(SubstListFiles [-r] <FileName> ) -->> "
               "Name_of_Map(<FullPathName>=<RelativePathName>)";
    }
    std::string_view callPrefix() const override { return "("; }
};
