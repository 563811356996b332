-- The import's copy procedures: qel_import_element, qel_import_xref and qel_import_history
-- (@TABLE_NAME, @MODE) copy the marked rows of a staging table into ELEMENT, XREF_ELEMENT or the
-- history table the rows name, and return 0; sp_changeobjectowner (@objname, @newowner) accepts
-- the owner dbo of an existing table.
INSERT INTO server_procedures (name) VALUES
    ('qel_import_element'), ('qel_import_xref'), ('qel_import_history'),
    ('sp_changeobjectowner');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size, precision, scale)
VALUES
    ('qel_import_element', 1, '@TABLE_NAME', 200, 1, 128, 0, 0),
    ('qel_import_element', 2, '@MODE', 3, 1, 0, 0, 0),
    ('qel_import_xref', 1, '@TABLE_NAME', 200, 1, 128, 0, 0),
    ('qel_import_xref', 2, '@MODE', 3, 1, 0, 0, 0),
    ('qel_import_history', 1, '@TABLE_NAME', 200, 1, 128, 0, 0),
    ('qel_import_history', 2, '@MODE', 3, 1, 0, 0, 0),
    ('sp_changeobjectowner', 1, '@objname', 200, 1, 776, 0, 0),
    ('sp_changeobjectowner', 2, '@newowner', 200, 1, 128, 0, 0);
