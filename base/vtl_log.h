#pragma once
// An appender to a log file named by its owner (export and import keep their own logs with it).
// Each line is written with one append write and takes no lock; the object keeps only the name.

#include <string>

class CVTLLog {
public:
    // Keeps the file name; null or empty gives an empty name.
    explicit CVTLLog(const char* file_name);
    virtual ~CVTLLog();

    // Appends the time text, " : ", the formatted message and a newline. -1 when the file name is
    // empty; the errno of the failure when the file cannot be opened or written; else 0.
    virtual int Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::string m_fileName;
};
