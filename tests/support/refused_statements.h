#pragma once
// A server's refusal of one write statement, for tests: triggers made on every table of a test
// database's file refuse the nth row written from the moment the refusal is armed (an insert,
// update or delete; counted over every table and connection of the process), with the text
// "refused by the test". The refusal ends that statement alone, as a server's constraint or
// trigger does: the transaction it is in stays open and the statements before it stay written.
// The triggers ask a function that every connection opened in the process (and in a child forked
// from it) gets from the moment RefuseStatementsOf was first called; a connection of another
// program cannot write the tables. Any thread.

#include <string>

namespace testsupport {

// Makes the triggers on every table of the database that has none yet: SQLite's code, SQLITE_OK
// when they were made.
int RefuseStatementsOf(const std::string& databaseFile);

class RefusedStatements {
public:
    // Starts counting the rows written from 0; the nth (from 1) is refused, once; 0 refuses none.
    static void Arm(int n);
    // The rows written since the last Arm.
    static int Count();
    // True when the armed refusal has happened.
    static bool Fired();
};

} // namespace testsupport
