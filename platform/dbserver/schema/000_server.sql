-- The database server's own tables, in every database: its logins and the catalogue of the
-- procedures that the database declares. A procedure exists in a database only when a row of
-- server_procedures names it; its parameters follow in the order of a call.

CREATE TABLE server_logins (
    name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    salt BLOB NOT NULL,
    iterations INTEGER NOT NULL,
    hash BLOB NOT NULL
);

CREATE TABLE server_procedures (
    name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE
);

-- ado_type: the ADO data type of the parameter (3 integer, 5 double, 131 numeric,
-- 200 varchar, 202 nvarchar, ...); direction: 1 input, 2 output, 3 input and output;
-- optional: 1 when a call may leave the parameter out (it is NULL then).
CREATE TABLE server_procedure_parameters (
    procedure_name TEXT NOT NULL COLLATE NOCASE
        REFERENCES server_procedures (name) ON DELETE CASCADE,
    ordinal INTEGER NOT NULL,
    name TEXT NOT NULL,
    ado_type INTEGER NOT NULL,
    direction INTEGER NOT NULL DEFAULT 1,
    size INTEGER NOT NULL DEFAULT 0,
    precision INTEGER NOT NULL DEFAULT 0,
    scale INTEGER NOT NULL DEFAULT 0,
    optional INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (procedure_name, ordinal)
);

-- The creation texts of views as the client wrote them (the SQLite view holds the translated
-- statement), in pieces of up to 4000 characters numbered from 1: what the server's catalogue
-- (syscomments) returns.
CREATE TABLE server_view_texts (
    view_name TEXT NOT NULL COLLATE NOCASE,
    colid INTEGER NOT NULL,
    ctext TEXT NOT NULL,
    PRIMARY KEY (view_name, colid)
);
