#pragma once
// The change-journal part of the demonstration session: a second process writes changes into the
// journal of a demo database, and this session receives them with its next data-sync run.

void ShowChangeJournal();
