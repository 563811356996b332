#pragma once
// The entry that each import appends to the import log: the product headlines, the user, the
// export's date, user, name and information from the package ini, the package file and the
// elements staging table, several lines after the log's time prefix. The log is "import.log" in
// the folder "log" below IMPORTLOGPATH, else below the data folder DATPATH (made when missing).
// Used on the session's calling thread.

class IniFile;
struct ISession;

// 0 written; -1 no file name; else the error number of the failed open or write.
int WriteImportLogEntry(ISession& session, const char* mapName, IniFile& ini);
