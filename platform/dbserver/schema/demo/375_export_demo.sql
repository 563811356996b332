-- The export of the demo: elements carry the IDENT that their history rows share; the element type
-- QEL.PART and below it DEMO.PART, whose elements live in ELEMENT (IdentityFolder, Basefolder)
-- with their history in HISTORY_PART, and which can form structures (a relationship with itself,
-- stored from the child's side as such a relationship names its key columns); the folder types
-- XREF_ELEMENT, HISTORY_DOCUMENT and HISTORY_PART. DEMO.PART and the three folders get the
-- procedure module "demo_export.dbq" with the record functions WriteXMLRecord and
-- ExportXMLRecord, which write a record into the export's data files. Each type hangs in a
-- structure component of its own; DEMO.PART in a level below QEL.PART, where other parts may
-- join it. Keys are drawn from the key table QELKEY, as in the demo types.
ALTER TABLE ELEMENT ADD IDENT VARCHAR(40) COLLATE NOCASE;

WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
demo (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'QEL.PART', NULL, NULL, 'EntityTypes'),
    (2, 'A', 'Description', 'Part', 1, NULL),
    (3, 'C', 'DEMO.PART', NULL, NULL, 'EntityTypes'),
    (4, 'A', 'Description', 'Demo part', 3, NULL),
    (5, 'A', 'IdentityFolder', 'ELEMENT', 3, NULL),
    (6, 'A', 'Basefolder', 'ELEMENT', 3, NULL),
    (7, 'A', 'HistoryFolder', 'HISTORY_PART', 3, NULL),
    (8, 'C', 'Modules', NULL, 3, NULL),
    (9, 'C', 'Procedures', NULL, 8, NULL),
    (10, 'A', 'Type', 'DBQ', 9, NULL),
    (11, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_export.dbq', 9, NULL),
    (12, 'C', 'DemoParts', NULL, NULL, 'EntityTypesStructure'),
    (13, 'A', '1', 'QEL.PART', 12, NULL),
    (14, 'C', 'Demo', NULL, 12, NULL),
    (15, 'A', '1', 'DEMO.PART', 14, NULL),
    (16, 'C', 'XREF_ELEMENT', NULL, NULL, 'Folders'),
    (17, 'A', 'Description', 'Element links', 16, NULL),
    (18, 'C', 'Modules', NULL, 16, NULL),
    (19, 'C', 'Procedures', NULL, 18, NULL),
    (20, 'A', 'Type', 'DBQ', 19, NULL),
    (21, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_export.dbq', 19, NULL),
    (22, 'C', 'HISTORY_DOCUMENT', NULL, NULL, 'Folders'),
    (23, 'A', 'Description', 'Document histories', 22, NULL),
    (24, 'C', 'Modules', NULL, 22, NULL),
    (25, 'C', 'Procedures', NULL, 24, NULL),
    (26, 'A', 'Type', 'DBQ', 25, NULL),
    (27, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_export.dbq', 25, NULL),
    (28, 'C', 'HISTORY_PART', NULL, NULL, 'Folders'),
    (29, 'A', 'Description', 'Part histories', 28, NULL),
    (30, 'C', 'Modules', NULL, 28, NULL),
    (31, 'C', 'Procedures', NULL, 30, NULL),
    (32, 'A', 'Type', 'DBQ', 31, NULL),
    (33, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_export.dbq', 31, NULL),
    (34, 'C', 'DemoLinks', NULL, NULL, 'FolderStructure'),
    (35, 'A', '1', 'XREF_ELEMENT', 34, NULL),
    (36, 'C', 'DemoDocumentHistory', NULL, NULL, 'FolderStructure'),
    (37, 'A', '1', 'HISTORY_DOCUMENT', 36, NULL),
    (38, 'C', 'DemoPartHistory', NULL, NULL, 'FolderStructure'),
    (39, 'A', '1', 'HISTORY_PART', 38, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 39 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 39;

INSERT INTO RELATIONSHIP_TYPE
    (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY, PARENT_FIELD_NAME, CHILD_FIELD_NAME)
VALUES ('DEMO.XREF.PART', 'DEMO.PART', 'DEMO.PART', 'CHILD_QELKEY', 'PARENT_QELKEY');

-- Two parts of the demo user, who may read and write them (R and W, 3, in the owner field), at
-- status 00001, each with one history row of its IDENT; not linked.
WITH element (offset, name, ident) AS (VALUES
    (1, 'Export demo 1', 'EXPORT-DEMO-1'), (2, 'Export demo 2', 'EXPORT-DEMO-2'))
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, IDENT, STATUSKEY, OWNER, RIGHTS)
SELECT k.QELKEY + e.offset, 'DEMO.PART', e.name, 'exported by the demo', e.ident, '00001', 'demo', 3
FROM element e, QELKEY k
ORDER BY e.offset;
WITH history (offset, ident) AS (VALUES (3, 'EXPORT-DEMO-1'), (4, 'EXPORT-DEMO-2'))
INSERT INTO HISTORY_PART (QELKEY, IDENT, REVISION)
SELECT k.QELKEY + h.offset, h.ident, 'A'
FROM history h, QELKEY k
ORDER BY h.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 4;
