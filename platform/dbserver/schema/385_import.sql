-- The import: the import folder record's columns of ELEMENT, and the check procedures over the
-- staging tables. qel_check_import(@TABLE_NAME, @MODE) sets QEL_IMP_STATUS of the elements
-- staging table's rows with QEL_IMP_CHANGED = 1 (0 new, 1 conflict with QEL_CONFLICT_DESC, 2
-- existing, plus 4 when unchanged); qel_check_import_xref(@TABLE_NAME, @MODE) does the same for
-- the link staging table (mode 1: only the links of elements taking part). Both return 0.
ALTER TABLE ELEMENT ADD COLUMN SHORT_DESC VARCHAR(80) COLLATE NOCASE;
ALTER TABLE ELEMENT ADD COLUMN LONG_DESC VARCHAR(2000) COLLATE NOCASE;
ALTER TABLE ELEMENT ADD COLUMN S_NOTE VARCHAR(255) COLLATE NOCASE;
ALTER TABLE ELEMENT ADD COLUMN CREATE_DATE DATETIME;
ALTER TABLE ELEMENT ADD COLUMN CREATE_USER VARCHAR(30) COLLATE NOCASE;

INSERT INTO server_procedures (name) VALUES ('qel_check_import'), ('qel_check_import_xref');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size, precision, scale)
VALUES
    ('qel_check_import', 1, '@TABLE_NAME', 200, 1, 128, 0, 0),
    ('qel_check_import', 2, '@MODE', 3, 1, 0, 0, 0),
    ('qel_check_import_xref', 1, '@TABLE_NAME', 200, 1, 128, 0, 0),
    ('qel_check_import_xref', 2, '@MODE', 3, 1, 0, 0, 0);

-- The folder Folder_Root on the element table, in the configuration every new database starts
-- with (global profile, below "QEL:vuv"): its type declares the plug-in library "qyfcall.dll"
-- with the function QYF_CALL, which the import's bulk-import command calls in a context on that
-- folder. Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset,
-- or the type component named by part.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
folders (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'Folder_Root', NULL, NULL, 'Folders'),
    (2, 'A', 'Description', 'The root of the folder structure', 1, NULL),
    (3, 'A', 'DBVIEW', 'ELEMENT', 1, NULL),
    (4, 'C', 'Modules', NULL, 1, NULL),
    (5, 'C', 'BulkImport', NULL, 4, NULL),
    (6, 'A', 'Type', 'DLL', 5, NULL),
    (7, 'A', 'ModuleName', 'qyfcall.dll', 5, NULL),
    (8, 'C', 'RootFolder', NULL, NULL, 'FolderStructure'),
    (9, 'A', '1', 'Folder_Root', 8, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + f.offset, 2, f.type, f.name, f.value,
       CASE WHEN f.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = f.part)
            ELSE k.QELKEY + f.parent_offset END
FROM folders f, QELKEY k
ORDER BY f.offset;
-- The key table moves past the 9 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 9;
