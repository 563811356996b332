#pragma once
// The change-journal part of the demonstration session: this session holds two records of the
// demo folder, a second process updates the one and deletes the other, and the session's
// data-sync calls carry the changes to the folder, with the interval tasks' trace lines and the
// client's notifications of the records shown.

void ShowChangeJournal();
