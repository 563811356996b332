-- The import of the demo: the folder type Folder_Import, which gives the staging folders their
-- functions through the procedure module "demo_import.dbq" (PreDbImportCheck answers 0,
-- ImportCheckGlobal writes the row's QEL_CONFLICT_DESC to the error log, ImportElement appends
-- "imported" and the row's QELKEY to imported.txt in the working folder; each answers 0); the
-- element types QEL.FOLDER and, a level below it, QEL.FOLDER.IMPORT, the type of the import folder records, both with every
-- right for the group DEMO; the relationship of
-- a folder with its import folders; and the folder of key 2 under which every import links its
-- import folder record. Keys are drawn from the key table QELKEY, as in the demo types.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
demo (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'Folder_Import', NULL, NULL, 'Folders'),
    (2, 'A', 'Description', 'Import staging tables', 1, NULL),
    (3, 'C', 'Modules', NULL, 1, NULL),
    (4, 'C', 'Procedures', NULL, 3, NULL),
    (5, 'A', 'Type', 'DBQ', 4, NULL),
    (6, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_import.dbq', 4, NULL),
    (7, 'C', 'Import', NULL, NULL, 'FolderStructure'),
    (8, 'A', '1', 'Folder_Import', 7, NULL),
    (9, 'C', 'QEL.FOLDER', NULL, NULL, 'EntityTypes'),
    (10, 'A', 'Description', 'Folder', 9, NULL),
    (11, 'A', 'IdentityFolder', 'ELEMENT', 9, NULL),
    (12, 'A', 'Basefolder', 'ELEMENT', 9, NULL),
    (13, 'C', 'QEL.FOLDER.IMPORT', NULL, NULL, 'EntityTypes'),
    (14, 'A', 'Description', 'Import folder', 13, NULL),
    (15, 'A', 'IdentityFolder', 'ELEMENT', 13, NULL),
    (16, 'A', 'Basefolder', 'ELEMENT', 13, NULL),
    (17, 'C', 'DemoFolders', NULL, NULL, 'EntityTypesStructure'),
    (18, 'A', '1', 'QEL.FOLDER', 17, NULL),
    (19, 'C', 'Imports', NULL, 17, NULL),
    (20, 'A', '1', 'QEL.FOLDER.IMPORT', 19, NULL),
    (21, 'C', 'Rights', NULL, 9, NULL),
    (22, 'A', 'DEMO', '+R+W+D+C+O+G+A+L', 21, NULL),
    (23, 'C', 'Rights', NULL, 13, NULL),
    (24, 'A', 'DEMO', '+R+W+D+C+O+G+A+L', 23, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 24 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 24;

INSERT INTO RELATIONSHIP_TYPE
    (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY, PARENT_FIELD_NAME, CHILD_FIELD_NAME)
VALUES ('DEMO.XREF.IMPORT', 'QEL.FOLDER', 'QEL.FOLDER.IMPORT', 'CHILD_QELKEY', 'PARENT_QELKEY');

-- The folder of the imports, written with its key 2, owned by the demo user (R and W).
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, OWNER, RIGHTS)
VALUES (2, 'QEL.FOLDER', 'Imports', 'the folder of the imported packages', 'demo', 3);

-- A new demo part, one that an import brings too, is its creator's, who may read and write it (R
-- and W in the owner field): the defaults that a new element of the type takes.
WITH defaults (offset, name, value) AS (VALUES
    (1, 'DefaultOwner', '$(USERID)'), (2, 'OwnerRights', '+R+W'))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, 'A', d.name, d.value, t.QELKEY
FROM defaults d, QELKEY k, CONFIGURATION2 t
WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'DEMO.PART'
ORDER BY d.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 2;
