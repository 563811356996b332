#pragma once
// The guard of what a client's statement text may make the database do: while a translated text
// of a client is prepared, every action the database is asked for (a statement form, a function
// call, a read of a table) is checked against the forms the personality serves
// (served_forms.h) and the engine functions its translations call (which a client's own text may
// not call: RefuseEngineForms refuses that call before translating); any other action is refused,
// so nothing the translators pass on falls through to the engine's own meaning. The server's own
// statements (procedures, catalogue, functions' bodies) and a statement prepared again after a
// change of the schema are not checked. One per connection, on its thread.

#include "platform/dbserver/expression_types.h"

#include <string>

struct sqlite3;

namespace platform::dbserver {

class ServedActions {
public:
    // Installs the check on the connection's database, inactive until a Checking scope opens.
    ServedActions(sqlite3* db, NumberDialect dialect);
    ~ServedActions();
    ServedActions(const ServedActions&) = delete;
    ServedActions& operator=(const ServedActions&) = delete;

    // Checks the actions of the statements prepared while it lives.
    class Checking {
    public:
        explicit Checking(ServedActions* actions);
        ~Checking();
        Checking(const Checking&) = delete;
        Checking& operator=(const Checking&) = delete;

    private:
        ServedActions* m_actions;
    };

    // The form the last refused preparation asked for ("CREATE TRIGGER", "function hex"), taken
    // once; empty when none was refused since.
    std::string TakeRefused();

    // Whether the action (an authorizer action code with its two names) is one a client's text
    // may ask for under the dialect; else refused names the form.
    static bool Served(NumberDialect dialect, int action, const char* first, const char* second,
                       std::string& refused);

private:
    static int Check(void* self, int action, const char* first, const char* second,
                     const char* database, const char* inner);

    NumberDialect m_dialect;
    bool m_active = false;
    // The statement being prepared is an ALTER TABLE, whose rework of the schema the engine does
    // by statements of its own.
    bool m_altering = false;
    // The table the statement being prepared drops, whose triggers go with it.
    std::string m_dropping;
    std::string m_refused;
};

} // namespace platform::dbserver
