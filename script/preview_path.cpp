#include "script/preview_path.h"

#include "base/file_access.h"
#include "platform/os/native_path.h"
#include "script/locale_case.h"
#include "script/qelenv.h"

#include <string>

bool preview_installed(const QELENV& env) {
    const std::string program =
        platform::os::NativePath(env.get("VTLEXE").value_or(std::string()).c_str());
    std::string preview =
        platform::os::NativePath(env.get("VTLPREVIEWPATH").value_or(std::string()).c_str());
    std::string upperProgram = program;
    std::string upperPreview = preview;
    str_toupper(upperProgram);
    str_toupper(upperPreview);
    if (upperPreview.starts_with(upperProgram))
        return false;
    // File names keep their case here: the ini file is looked for under the path as written.
    if (preview.empty() || preview.back() != '/')
        preview += '/';
    preview += "ruziv.ini";
    return f_access(preview.c_str(), 1) == 0;
}
