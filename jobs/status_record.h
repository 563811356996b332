#pragma once
// What the status model asks of the record of a working-data context: a field's text, whether
// the record may change status at this site, and whether another user holds its lock. Used on
// the session's thread.

#include <optional>
#include <string>

struct VTL_DB_WD;

// The record's value of the field as text (padded as the context pads it); none when the folder
// has no such field or the record holds no value.
std::optional<std::string> RecordFieldText(VTL_DB_WD& context, const char* field);
// A record whose FILE_ORIG_AT names a site may change status only at that site (the session's
// LOCATION) and only while its FILE_ORIG_TO is empty; a blank FILE_ORIG_AT allows it anywhere.
bool MayChangeStatusHere(VTL_DB_WD& context);
// Whether the record carries the lock right L and its OWNER is not the session's user.
bool IsLockedByAnotherUser(VTL_DB_WD& context);
