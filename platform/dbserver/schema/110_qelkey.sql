-- Record keys: table QELKEY holds the last key handed out (one row); the procedure
-- qel_generate_qelkey @QELKEY OUTPUT counts it up by one in the same write and hands back the new
-- key, so that keys increase and no two callers, in any process, get the same one. Returns 0.
CREATE TABLE QELKEY (
    QELKEY DECIMAL(18,5) NOT NULL
);
INSERT INTO QELKEY (QELKEY) VALUES (0);

INSERT INTO server_procedures (name) VALUES ('qel_generate_qelkey');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, precision, scale)
VALUES
    ('qel_generate_qelkey', 1, '@QELKEY', 131, 2, 18, 5);
