-- The import's check procedures on Oracle: the same procedures with Oracle's parameters.
DELETE FROM server_procedure_parameters
WHERE procedure_name IN ('qel_check_import', 'qel_check_import_xref');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_check_import', 1, 'P_TABLE_NAME', 200, 1, 128),
    ('qel_check_import', 2, 'P_MODE', 139, 1, 22),
    ('qel_check_import_xref', 1, 'P_TABLE_NAME', 200, 1, 128),
    ('qel_check_import_xref', 2, 'P_MODE', 139, 1, 22);
