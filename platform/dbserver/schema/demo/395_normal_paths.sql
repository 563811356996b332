-- What the demo's everyday work looks for in the configuration (global profile, below "QEL:vuv"),
-- so that it leaves the error log as it was:
-- - the condition file "demo_conditions.coq" (shipped in the module's etc folder), a module of
--   DEMO.ITEM whose named conditions every module shares: isForceUnLockGrpMember, true for the
--   members of the group FORCEUNLOCK, which ___ForceUnLock asks;
-- - the element type QEL.DOC, the root of the document types, which the history and the import
--   ask about beside QEL.PART;
-- - the folder Folder_Import on the element table: the staging folders of an import take its type.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, the
-- component named by part below "QEL:vuv", or the type component named by owner.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
owner (name, key) AS (
    SELECT t.NAME, m.QELKEY FROM CONFIGURATION2 t, CONFIGURATION2 m
    WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'DEMO.ITEM' AND m.TYPE = 'C'
      AND m.NAME = 'Modules' AND m.PARENT = t.QELKEY
    UNION ALL
    SELECT t.NAME, t.QELKEY FROM CONFIGURATION2 t, part
    WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'Folder_Import' AND t.PARENT = part.key
      AND part.name = 'Folders'),
demo (offset, type, name, value, parent_offset, part, owner) AS (VALUES
    (1, 'C', 'Conditions', NULL, NULL, NULL, 'DEMO.ITEM'),
    (2, 'A', 'Type', 'DBQ', 1, NULL, NULL),
    (3, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_conditions.coq', 1, NULL, NULL),
    (4, 'C', 'QEL.DOC', NULL, NULL, 'EntityTypes', NULL),
    (5, 'A', 'Description', 'Document', 4, NULL, NULL),
    (6, 'C', 'DemoDocuments', NULL, NULL, 'EntityTypesStructure', NULL),
    (7, 'A', '1', 'QEL.DOC', 6, NULL, NULL),
    (8, 'A', 'DBVIEW', 'ELEMENT', NULL, NULL, 'Folder_Import'))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NOT NULL THEN k.QELKEY + d.parent_offset
            WHEN d.part IS NOT NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE (SELECT key FROM owner WHERE owner.name = d.owner) END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 8 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 8;
