-- The change journal: one row per changed record of a base table. ID increases with every row
-- and never starts again, also after the purge has emptied the table (AUTOINCREMENT);
-- CREATE_DATE is the time of the insert on the clock and in the time zone of GETDATE().
CREATE TABLE DML_LOG (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    BASETABLE VARCHAR(128) COLLATE NOCASE,
    ACTION VARCHAR(20) COLLATE NOCASE,
    BASE_KEY VARCHAR(1024) COLLATE NOCASE,
    CREATE_DATE DATETIME NOT NULL DEFAULT (getdate())
);
