-- The demo configuration of a demonstration database, in the global profile (PROFILE 2) below the
-- type components of "QEL:vuv":
-- - the element types DEMO.ITEM and, derived from it, DEMO.DRAWING, each with a menu module whose
--   menu file ships in the module's etc folder (DEMO.DRAWING's menu MAIN includes "Super.MAIN");
-- - the folder type ELEMENT, the demo folder on the element table, whose records are drawings;
-- - the document type DEMODOC: document file 0 a text below "documents\originals", file 1 a PDF
--   below "documents\previews", both relative to the folder the session works in (the client's
--   installation folder).
-- Each kind's types hang in a structure component "Demo" of their own, so that the types of
-- other structure components do not derive from them.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the
-- type component named by part.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
demo (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'DEMO.ITEM', NULL, NULL, 'EntityTypes'),
    (2, 'A', 'Description', 'Demo item', 1, NULL),
    (3, 'C', 'Modules', NULL, 1, NULL),
    (4, 'C', 'Menus', NULL, 3, NULL),
    (5, 'A', 'Type', 'MNU', 4, NULL),
    (6, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_item.mnu', 4, NULL),
    (7, 'C', 'DEMO.DRAWING', NULL, NULL, 'EntityTypes'),
    (8, 'A', 'Description', 'Demo drawing', 7, NULL),
    (9, 'C', 'Modules', NULL, 7, NULL),
    (10, 'C', 'Menus', NULL, 9, NULL),
    (11, 'A', 'Type', 'MNU', 10, NULL),
    (12, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_drawing.mnu', 10, NULL),
    (13, 'C', 'Demo', NULL, NULL, 'EntityTypesStructure'),
    (14, 'A', '1', 'DEMO.ITEM', 13, NULL),
    (15, 'A', '2', 'DEMO.DRAWING', 13, NULL),
    (16, 'C', 'ELEMENT', NULL, NULL, 'Folders'),
    (17, 'A', 'Description', 'Demo folder of drawings', 16, NULL),
    (18, 'A', 'EntityType', 'DEMO.DRAWING', 16, NULL),
    (19, 'C', 'Demo', NULL, NULL, 'FolderStructure'),
    (20, 'A', '1', 'ELEMENT', 19, NULL),
    (21, 'C', 'DEMODOC', NULL, NULL, 'DocumentTypes'),
    (22, 'A', 'Info', 'Demo document', 21, NULL),
    (23, 'A', 'Path0', 'documents\originals', 21, NULL),
    (24, 'A', 'Ext0', 'txt', 21, NULL),
    (25, 'A', 'Path1', 'documents\previews', 21, NULL),
    (26, 'A', 'Ext1', 'pdf', 21, NULL),
    (27, 'C', 'Demo', NULL, NULL, 'DocumentTypesStructure'),
    (28, 'A', '1', 'DEMODOC', 27, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 28 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 28;
