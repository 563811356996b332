#pragma once
// The process tools: tests and kills processes of the machine by executable name, and writes the
// list of modules loaded in this process. Names compare as whole file names without regard to
// case. Any thread; the one process-wide state of ProcessTools is atomic. Results are plain ints.

#include <cstdio>

// Whether the process list can be read, found out once per process.
class ProcessTools {
public:
    // -1 not found out yet, 0 the process list is readable, 1 it is not (logged once, code 10011;
    // every process tool then fails for the rest of the process's life).
    static int Init();
};

// 0 a process of that name runs; 1 none; -1 no process list; -2 it could not be read; -10 an
// empty name.
int is_process_running(const char* name);
// killProcessbyName with the file-name part of the path.
int kill_process_by_name(const char* path);
// Kills every process of that name that belongs to the calling user, except the calling process
// itself (others are not counted and not logged); codes 10014 to 10017. The result of the last
// process handled (0 killed, -4 the kill failed, -5 it could not be opened); 0 when none has the
// name; 1 an empty process list; -1 no process list; -2 it could not be read; -10 an empty name.
int killProcessbyName(const char* name);
// killProcessbyName for the processes of that name that descend from the calling process only
// (children, their children and so on), never those that other programs started.
int killDescendantsByName(const char* name);
// Creates the file and writes the module list into it: -1 when it cannot be created, else the
// result of write_module_list_stream.
int write_module_list(const char* path);
// One line "%d %-40s \t%s\n" per loaded module (number from 0, full path, version text):
// 0 written; -1 no stream; 1 no process list; 3 no module found.
int write_module_list_stream(std::FILE* stream);
