-- Statement lists of record writes: a client stages the statements of one write in DML_TEMP, one
-- row per statement tagged with its server process id (SPID), and then calls
-- qel_dml_exec @SPID, @ACTION, @RESULT OUTPUT. The procedure runs the process's rows in their
-- order in one transaction, writes one DML_LOG row per statement and deletes the process's rows
-- whatever the outcome. @RESULT (and the return value) is "0", or the native number of the first
-- failure, after which nothing of the list stays; 50002 is an UPDATE that found no row as read
-- (a lost update).
CREATE TABLE DML_TEMP (
    SQL_STATEMENT TEXT NOT NULL,
    SPID INT NOT NULL,
    ACTION VARCHAR(20) COLLATE NOCASE NOT NULL,
    BASETABLE VARCHAR(128) COLLATE NOCASE NOT NULL,
    BASE_KEY VARCHAR(1024) COLLATE NOCASE
);
CREATE INDEX DML_TEMP_SPID ON DML_TEMP (SPID);

INSERT INTO server_procedures (name) VALUES ('qel_dml_exec');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_dml_exec', 1, '@SPID', 3, 1, 0),
    ('qel_dml_exec', 2, '@ACTION', 200, 1, 20),
    ('qel_dml_exec', 3, '@RESULT', 200, 2, 20);
