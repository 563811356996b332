#pragma once
// Test support of the data-change tests: the data-sync tasks waiting in a session's interval-task
// list as texts, and a record of a folder read through the folder's record cache, so that the
// folder counts as one that has cached records.

#include "platform/com/com_variant.h"

#include <string>
#include <vector>

class CVANTRELUser;
class CVantrelFolder;

namespace testsupport {

// The "ONEDATASYNC" tasks of the priority queue, then of the normal queue, each as
// "<P or N> <folder> <base table> <action> <key>".
std::vector<std::string> DataSyncTasks(CVANTRELUser& session);

// Reads the folder's record whose key field QELKEY holds the value through the folder's record
// cache: its record id, or 0 when the record cannot be read.
long CacheRecord(CVantrelFolder& folder, const CComVariant& key);

} // namespace testsupport
