// The argument words of "___JobCreate".
#include "jobs/job_create_args.h"

#include "base/error_log.h"
#include "base/split_cmd_line.h"

#include <cstring>
#include <strings.h>

namespace jobs {

// Reads the argument line in one pass over the words SplitCmdLine yields: a word without a leading
// dash overwrites the job-type name, a dashed one is cut at its first "=" or ":" and taken as a
// flag or as a named value. A word that fits neither costs a log line and does not end the pass,
// so the words after it still count.
JobCreateArgs ParseJobCreateArgs(const char* argument) {
    JobCreateArgs args;
    SplitCmdLine split(argument != nullptr ? argument : "");
    char** words = split.GetArgv();
    // Starts at 1: entry 0 of the vector is not read as an argument.
    for (int i = 1; words != nullptr && i < split.GetArgc(); ++i) {
        const std::string word = words[i];
        if (word.empty())
            continue;
        if (word[0] != '-') {
            args.jobTypeName = word;
            continue;
        }
        const std::string option = word.substr(1);
        if (option.empty())
            continue;
        // "-selected=A:B" is cut at the "=": name "selected", value "A:B".
        const size_t separator = option.find_first_of("=:");
        const std::string name = option.substr(0, separator);
        if (separator == std::string::npos) {
            if (strcasecmp(name.c_str(), "auto") == 0)
                args.autoChoice = true;
            else if (strcasecmp(name.c_str(), "silent") == 0)
                args.silent = true;
            else if (strcasecmp(name.c_str(), "seleonly") == 0)
                args.selectOnly = true;
            else
                errplog(3810, "___CreateJob() unknown Argument \"%s\"", word.c_str());
            continue;
        }
        const std::string value = option.substr(separator + 1);
        if (value.empty())
            errplog(3811, "___CreateJob() unknown Argument \"%s\"", word.c_str());
        else if (strcasecmp(name.c_str(), "selected") == 0)
            args.selectedVariable = value;
        else
            errplog(3812, "___CreateJob() unknown Argument \"%s\"", word.c_str());
    }
    return args;
}

} // namespace jobs
