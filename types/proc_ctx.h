#pragma once
// PROC_CTX, the state of one procedure run: the module's condition entries and procedures, the
// session, and the return, exit, continue and break flags that every procedure of the run
// shares. It lives on the stack of the run and is used by the run's thread only.

struct ExprSymbolList;
struct ProcedureList;
struct ISession;

class PROC_CTX {
public:
    // All four flags start cleared. The session must not be null.
    PROC_CTX(const ExprSymbolList* symbols, const ProcedureList* procedures, ISession* session)
        : symbols(symbols), procedures(procedures), session(session) {}
    virtual ~PROC_CTX() = default;
    PROC_CTX(const PROC_CTX&) = delete;
    PROC_CTX& operator=(const PROC_CTX&) = delete;

    const ExprSymbolList* symbols;
    const ProcedureList* procedures;
    ISession* session;
    int returnFlag = 0;
    int exitFlag = 0;
    int continueFlag = 0;
    int breakFlag = 0;
};
