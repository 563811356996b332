-- The event log: one row per logged event of a session (login, logout, record writes, script
-- events). The session fills every column but LOG_DATE, which says when the row was written on
-- the clock and in the time zone of GETDATE().
CREATE TABLE VTL_LOG (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    LOG_DATA VARCHAR(2000),
    LOG_USERGROUP VARCHAR(64) COLLATE NOCASE,
    LOG_USERNAME VARCHAR(64) COLLATE NOCASE,
    LOGQELKEY DECIMAL(18,5),
    LOGETYPE VARCHAR(64) COLLATE NOCASE,
    LOG_COMPUTERID VARCHAR(128) COLLATE NOCASE,
    LOG_SOURCE VARCHAR(64) COLLATE NOCASE,
    LOG_DATE DATETIME DEFAULT (getdate())
);
