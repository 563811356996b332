-- tlvr_get_maxkey on Oracle: the same function with Oracle's parameter names, its numbers NUMBER
-- and its texts VARCHAR2 (4000 characters at most).
DELETE FROM server_procedure_parameters WHERE procedure_name = 'tlvr_get_maxkey';
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('tlvr_get_maxkey', 0, 'RETVAL', 200, 4, 4000),
    ('tlvr_get_maxkey', 1, 'P_START_VALUE', 200, 1, 4000),
    ('tlvr_get_maxkey', 2, 'P_VIEW_NAME', 200, 1, 128),
    ('tlvr_get_maxkey', 3, 'P_FIELD_NAME', 200, 1, 128),
    ('tlvr_get_maxkey', 4, 'P_OFFSET', 139, 1, 22),
    ('tlvr_get_maxkey', 5, 'P_LENGTH', 139, 1, 22);
