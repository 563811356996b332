#include "exchange/staging_etype_folder.h"

#include <strings.h>

#include <cstring>

bool GetStagingEtypeFolder(const char* name, std::string& typeName) {
    if (name == nullptr)
        return false;
    for (const char* prefix : {"QEL_EXP", "QEL_XEXP", "QEL_HEXP"}) {
        if (strncasecmp(name, prefix, std::strlen(prefix)) == 0) {
            typeName = "Folder_Import";
            return true;
        }
    }
    return false;
}
