#pragma once
// The database file that the connect string of vantrel.ini in the working folder names
// ([CONNECT] CONNECTSTRING), located as the data layer locates it for the connect string's
// provider.

#include <string>

// The file's absolute path in the system's form (code page 1252), whether or not it exists; empty
// when the ini names no connect string or its database cannot be located.
std::string IniDatabaseFile();
