#pragma once
// The argument words of "___JobCreate": a job-type name, and the options -auto, -silent,
// -seleonly and -selected=NAME (or -selected:NAME), compared without regard to case over their
// full length. Words are separated by blanks; quotes and brackets hold a word together. An
// option word that is none of these is logged (3810 without "=" or ":", 3811 with an empty
// value, 3812 for another name with a value) and ignored; a lone "-" is ignored. Pure apart from
// the log; any thread.

#include <string>

namespace jobs {

struct JobCreateArgs {
    std::string jobTypeName; // the last word not beginning with "-"
    bool autoChoice = false;
    bool silent = false;
    bool selectOnly = false;
    std::string selectedVariable; // empty: none named
};

JobCreateArgs ParseJobCreateArgs(const char* argument);

} // namespace jobs
