#pragma once
// Saves the process's current directory and changes back to it when the keeper goes out of
// scope, also when the scope is left by an exception. The current directory is shared by all
// threads of the process; the keeper takes no lock. There are no drive letters here: the
// directory alone is saved.

#include <string>

class CurDirKeeper {
public:
    CurDirKeeper();
    ~CurDirKeeper();
    CurDirKeeper(const CurDirKeeper&) = delete;
    CurDirKeeper& operator=(const CurDirKeeper&) = delete;

private:
    std::string m_savedDir; // empty when the directory could not be read
};
