// The three exported entries of the archive library. The argument texts are the system's (code
// page 1252); the names they give go to the file system through the module's boundary of names,
// and a reason comes back in code page 1252.
#include "platform/com/code_page.h"
#include "platform/vtlzip/library/disk_names.h"
#include "platform/vtlzip/library/failure_reason.h"
#include "platform/vtlzip/library/zip_arguments.h"
#include "platform/vtlzip/library/zip_pack.h"
#include "platform/vtlzip/library/zip_unpack.h"
#include "platform/vtlzip/vtlzip.h"

#include <exception>
#include <string>

namespace {

thread_local std::string t_reasonText;

} // namespace

extern "C" __attribute__((visibility("default"))) int vtlshzip1(const char* arguments) {
    try {
        vtlzip::ClearFailure();
        vtlzip::ZipArguments parsed;
        if (vtlzip::ParseZipArguments(arguments, parsed) != vtlzip::kDone)
            return vtlzip::Failed(vtlzip::kBadArguments,
                                  "the arguments name no archive or no file, or an option "
                                  "that zip does not know");
        if (const int named = vtlzip::ZipNamesOnDisk(parsed); named != vtlzip::kDone)
            return named;
        return vtlzip::PackFiles(parsed);
    } catch (const std::exception&) {
        // Out of memory on the way: nothing was written.
        return vtlzip::kArchiveFailed;
    }
}

extern "C" __attribute__((visibility("default"))) int vtlshunz1(const char* arguments) {
    try {
        vtlzip::ClearFailure();
        vtlzip::UnzipArguments parsed;
        if (vtlzip::ParseUnzipArguments(arguments, parsed) != vtlzip::kDone)
            return vtlzip::Failed(vtlzip::kBadArguments,
                                  "the arguments name no archive, an option that unzip does "
                                  "not know or a word too many");
        if (const int named = vtlzip::UnzipNamesOnDisk(parsed); named != vtlzip::kDone)
            return named;
        return vtlzip::UnpackFile(parsed);
    } catch (const std::exception&) {
        return vtlzip::kArchiveFailed;
    }
}

extern "C" __attribute__((visibility("default"))) const char* vtlshwhy1() {
    try {
        t_reasonText = platform::com::Utf8ToAnsi(vtlzip::LastFailure());
    } catch (const std::exception&) {
        t_reasonText.clear();
    }
    return t_reasonText.c_str();
}
