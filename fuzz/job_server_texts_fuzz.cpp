// The job server's texts from outside: a job-type key list accepted for the poll's IN list holds
// nothing but digits, points, commas and blanks; the argument words of "___JobCreate" parse into
// a name and options that are pieces of the text.
#include "jobs/job_create_args.h"
#include "jobs/job_type_keys.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (jobs::IsJobTypeKeyList(text) &&
        text.find_first_not_of("0123456789., ") != std::string::npos)
        std::abort();
    if (text.find('\0') == std::string::npos) {
        const jobs::JobCreateArgs args = jobs::ParseJobCreateArgs(text.c_str());
        if (args.jobTypeName.size() > text.size() || args.selectedVariable.size() > text.size())
            std::abort();
    }
    return 0;
}
