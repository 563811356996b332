-- The network names of documents' files that the server is told of: qel_acm_sync @P_QELKEY,
-- @P_DOC_NUMBER, @P_UNC_NAME keeps one row of ACM_SYNC per document key and file number, with
-- the file's universal name ("//server/share/...") and the time of the last call. Returns 0.
CREATE TABLE ACM_SYNC (
    QELKEY DECIMAL(18,5) NOT NULL,
    DOC_NUMBER INT NOT NULL,
    UNC_NAME VARCHAR(1023) NOT NULL,
    SYNC_TIME DATETIME NOT NULL,
    PRIMARY KEY (QELKEY, DOC_NUMBER)
);

INSERT INTO server_procedures (name) VALUES ('qel_acm_sync');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size, precision, scale)
VALUES
    ('qel_acm_sync', 1, '@P_QELKEY', 131, 1, 0, 18, 5),
    ('qel_acm_sync', 2, '@P_DOC_NUMBER', 3, 1, 0, 0, 0),
    ('qel_acm_sync', 3, '@P_UNC_NAME', 200, 1, 1023, 0, 0);
