#pragma once
// Loading a session's ini file "vantrel.ini": found along the program's directories, its [PATH]
// entries run as environment statements, the files its [INCLUDE_INI] section names merged or
// overloaded into it, then the preview program's path set and added to PATH. The session's ini
// is read-only except while an include is merged: the combined content is never written back.
// One thread per session; the dictionary and the process environment do their own locking.

#include <memory>

class IniFile;
class QELENV;

// Loads the ini into out (an empty ini when no file is found) and runs it on env; problems with
// includes go to the error log (1000) and never stop the load.
void env_loadini(QELENV& env, std::unique_ptr<IniFile>& out);
