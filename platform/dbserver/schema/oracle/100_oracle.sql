-- The Oracle personality's own objects, applied after the common schema to an Oracle database.

-- The change journal: the client writes every row with the ID 4711; the database gives the row
-- the next number of the journal instead, as a trigger with a sequence does on Oracle.
CREATE TRIGGER DML_LOG_ID BEFORE INSERT ON DML_LOG WHEN NEW.ID IS NOT NULL
BEGIN
    INSERT INTO DML_LOG (BASETABLE, ACTION, BASE_KEY, CREATE_DATE)
    VALUES (NEW.BASETABLE, NEW.ACTION, NEW.BASE_KEY, NEW.CREATE_DATE);
    SELECT RAISE(IGNORE);
END;

-- Functions declare their return value at ordinal 0 (direction 4). Oracle describes NUMBER
-- parameters as ADO type 139 (variable numeric, no fixed precision) and VARCHAR2 as 200.

-- qel_generate_qelkey: a function on Oracle; its output OUT carries the new key.
DELETE FROM server_procedure_parameters WHERE procedure_name = 'qel_generate_qelkey';
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_generate_qelkey', 0, 'RETVAL', 200, 4, 4000),
    ('qel_generate_qelkey', 1, 'OUT', 139, 2, 22);

-- Part structures: qel_part_structstl(P_QELKEY, P_LEVEL) and qel_part_sumstl(P_QELKEY, P_LEVEL)
-- are functions on Oracle that answer the TEMP_ID of their rows in STL_TMP.
DELETE FROM server_procedure_parameters
WHERE procedure_name IN ('qel_part_structstl', 'qel_part_sumstl');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_part_structstl', 0, 'RETVAL', 200, 4, 4000),
    ('qel_part_structstl', 1, 'P_QELKEY', 139, 1, 22),
    ('qel_part_structstl', 2, 'P_LEVEL', 139, 1, 22),
    ('qel_part_sumstl', 0, 'RETVAL', 200, 4, 4000),
    ('qel_part_sumstl', 1, 'P_QELKEY', 139, 1, 22),
    ('qel_part_sumstl', 2, 'P_LEVEL', 139, 1, 22);

-- qel_acm_sync(P_QELKEY, P_DOC_NUMBER, P_UNC_NAME): the same procedure with Oracle's parameters.
DELETE FROM server_procedure_parameters WHERE procedure_name = 'qel_acm_sync';
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_acm_sync', 1, 'P_QELKEY', 139, 1, 22),
    ('qel_acm_sync', 2, 'P_DOC_NUMBER', 139, 1, 22),
    ('qel_acm_sync', 3, 'P_UNC_NAME', 200, 1, 1023);

-- qel_recursive_check521(P_DUMMY, P_CHILD, P_PARENT, P_RELATIONSHIP, P_POSITION, P_FLAG): may
-- P_PARENT get the child P_CHILD? '0' yes, '1' the link exists already, '2' the link would make
-- an element its own ancestor. The same function as on MS SQL, with Oracle's parameters.
DELETE FROM server_procedure_parameters WHERE procedure_name = 'qel_recursive_check521';
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_recursive_check521', 0, 'RETVAL', 200, 4, 4000),
    ('qel_recursive_check521', 1, 'P_DUMMY', 200, 1, 4000),
    ('qel_recursive_check521', 2, 'P_CHILD', 139, 1, 22),
    ('qel_recursive_check521', 3, 'P_PARENT', 139, 1, 22),
    ('qel_recursive_check521', 4, 'P_RELATIONSHIP', 200, 1, 80),
    ('qel_recursive_check521', 5, 'P_POSITION', 200, 1, 20),
    ('qel_recursive_check521', 6, 'P_FLAG', 139, 1, 22);
