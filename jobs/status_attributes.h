#pragma once
// The attribute rules of the status configuration: how one own attribute of a status component
// fills its StatusDef, and one of a transition's component its ChangeStatusDef. Names are known
// by the word they begin with (case ignored); unknown names are ignored. Unknown items of a
// rights definition are written to the error log (2473). No state; any thread.

class ChangeStatusDef;
class StatusDef;

// "Name", "Default", "Icon", "OnEnter", "OnChangeRights", "OnChange", "setRights", "KeepLock",
// tried in this order. A blank value clears the start condition and the two commands and leaves
// the name, the icon and the rights as they are; any other value of a rights definition first
// clears the rights of that kind. KeepLock is set by "1" or a text beginning with "true", cleared
// by "0" or one beginning with "false", else left.
void ReadStatusAttribute(StatusDef& status, const char* name, const char* value);
// "Name" (a blank value leaves the name), "Condition" and one digit, "Command" alone or with one
// digit (a non-blank value goes into the next free slot whatever the digit; an eleventh is
// dropped), "Backward" and "Import" (blank clears; an integer reading of 1 or a text beginning
// with "true" sets; anything else clears).
void ReadChangeStatusAttribute(ChangeStatusDef& change, const char* name, const char* value);
