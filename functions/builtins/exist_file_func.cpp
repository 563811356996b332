// "___Exist": whether a file or directory exists.
#include "functions/builtins/exist_file_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "base/text_scan.h"
#include "platform/os/disk_files.h"
#include "platform/os/native_path.h"

#include <sys/stat.h>

// Substitutes and trims the path in its own buffer, converts it to the platform's form and asks
// for its file status; any nonzero status answer counts as missing, whatever the cause.
int CExistFile_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kMissing = -1;
    CAutoCharPtr path(heap_text_failure_as_none(Substitute(context, argument)));
    if (empty(path.get()))
        return kMissing;
    trim(path.get(), path.get());
    struct stat status {};
    return platform::os::FileStat(platform::os::NativePath(path.get()).c_str(), status) == 0
               ? 0
               : kMissing;
}
