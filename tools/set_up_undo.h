#pragma once
// What an unfinished set-up has made so far, kept where a signal handler can reach it: a program
// that calls UndoSetUpOnSignals has SIGINT, SIGTERM, SIGHUP and SIGQUIT remove those files (with
// the database's -wal and -shm files) and the folders the set-up made, then end the program as
// the signal would. Without that call the set-up keeps nothing here (so that several set-ups may
// run at once in one process, as tests do). The set-up notes a file before it makes it; one set-up
// at a time per program.

#include <string>

namespace tools {

void UndoSetUpOnSignals();
// Notes a file or a folder the set-up is about to make (only after UndoSetUpOnSignals).
void NoteSetUpFile(const std::string& path);
void NoteSetUpFolder(const std::string& path);
// The set-up is finished or has undone itself: nothing is left to remove.
void ForgetSetUp();

} // namespace tools
