#pragma once
// The condition function isRecordInSelection(name): true when the context's current record
// belongs to the named selection ("__MARK__": to the records selected in the calling view). In
// one folder the record ids are compared; a selection of another folder is asked for a record of
// the same QELKEY. False without a record, for an empty or unknown name (logged, 999) and on every
// failure. Registered once per process in the process-wide condition-function registry.

void RegisterIsRecordInSelection();
