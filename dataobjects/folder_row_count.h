#pragma once
// How many rows of a session's folder meet a criterion: the folder opened by name through the
// session, a selection of it with the criterion, read.

#include "platform/com/win_types.h"

#include <string>

struct IVantrelUser;

// The count of the folder's rows that meet the criterion (a condition as a selection's And takes
// it); -1 when the folder cannot be opened or the selection cannot be made or read.
LONG FolderRowCount(IVantrelUser& user, const std::string& folder, const std::string& criterion);
