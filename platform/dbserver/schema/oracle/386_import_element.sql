-- The import's copy procedures on Oracle: the same procedures with Oracle's parameters. Oracle
-- has no sp_changeobjectowner.
DELETE FROM server_procedure_parameters
WHERE procedure_name IN ('qel_import_element', 'qel_import_xref', 'qel_import_history',
                         'sp_changeobjectowner');
DELETE FROM server_procedures WHERE name = 'sp_changeobjectowner';
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_import_element', 1, 'P_TABLE_NAME', 200, 1, 128),
    ('qel_import_element', 2, 'P_MODE', 139, 1, 22),
    ('qel_import_xref', 1, 'P_TABLE_NAME', 200, 1, 128),
    ('qel_import_xref', 2, 'P_MODE', 139, 1, 22),
    ('qel_import_history', 1, 'P_TABLE_NAME', 200, 1, 128),
    ('qel_import_history', 2, 'P_MODE', 139, 1, 22);
