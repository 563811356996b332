#pragma once
// The change-journal part of the demonstration session: this session holds a record of the demo
// folder, a second process journals an update of that record, and the session's data-sync calls
// carry the change to the folder, with the interval tasks' trace lines and the client's
// notification shown.

void ShowChangeJournal();
