#pragma once
// The condition function isRecordInSelection(name): true when the context's current record
// belongs to the named selection ("__MARK__": to the records selected in the calling view). In
// one folder the record ids are compared; a selection of another folder is asked for a record of
// the same QELKEY. False without a record, for an empty or unknown name (logged, 999) and when
// the record cannot be looked at; a selection that cannot be read for the record is no "not held":
// the condition fails (logged, 999). Registered once per process in the process-wide
// condition-function registry.

void RegisterIsRecordInSelection();
