/*
 * Hands a folder name, together with this session, to CVantrelFolder's static lookup.
 */
#include "session/vantrel_user.h"

#include "dataobjects/vantrel_folder.h"

CVantrelFolder* CVANTRELUser::GetFolderByName(const std::string& name) {
    return CVantrelFolder::GetFolder(name, this);
}
