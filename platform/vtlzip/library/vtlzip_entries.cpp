// The two exported entries of the archive library.
#include "platform/vtlzip/library/zip_arguments.h"
#include "platform/vtlzip/library/zip_pack.h"
#include "platform/vtlzip/library/zip_unpack.h"
#include "platform/vtlzip/vtlzip.h"

#include <exception>

extern "C" __attribute__((visibility("default"))) int vtlshzip1(const char* arguments) {
    try {
        vtlzip::ZipArguments parsed;
        if (vtlzip::ParseZipArguments(arguments, parsed) != vtlzip::kDone)
            return vtlzip::kBadArguments;
        return vtlzip::PackFiles(parsed);
    } catch (const std::exception&) {
        // Out of memory on the way: nothing was written.
        return vtlzip::kArchiveFailed;
    }
}

extern "C" __attribute__((visibility("default"))) int vtlshunz1(const char* arguments) {
    try {
        vtlzip::UnzipArguments parsed;
        if (vtlzip::ParseUnzipArguments(arguments, parsed) != vtlzip::kDone)
            return vtlzip::kBadArguments;
        return vtlzip::UnpackFile(parsed);
    } catch (const std::exception&) {
        return vtlzip::kArchiveFailed;
    }
}
