-- The documents and parts of the demo configuration (global profile, below "QEL:vuv"):
-- - the document type DEMODOC keeps the extension of its document file 0 in FILE_EXT, names that
--   file as its container (CONTAINER0), makes a new one with the shell commands md and wr (NEW0)
--   and opens an existing one in its application (OPEN0);
-- - the drawing "Document demo", owned by the demo user with R, W and D, a document of DEMODOC
--   whose file "documentdemo" does not exist yet;
-- - the drawing "Part demo" with its parts "Part demo child 1" (position 10), "Part demo child 2"
--   (20) and, below child 1, "Part demo child 1.1" (10), linked as parts by the demo's
--   relationship DEMO.XREF.ITEM (the parent's key in PARENT_QELKEY, the child's in CHILD_QELKEY).
-- Keys are drawn from the key table QELKEY, as in the demo types.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
types AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'DocumentTypes' AND c.PARENT = vuv.QELKEY),
doctype AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, types
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'DEMODOC' AND c.PARENT = types.QELKEY),
demo (offset, name, value) AS (VALUES
    (1, 'ExtFld0', 'FILE_EXT'),
    (2, 'CONTAINER0', '#(DOCNAME0)'),
    (3, 'NEW0', 'md(#(PATH00)); wr(#(DOCNAME0)) Document #(NAME)'),
    (4, 'OPEN0', 'shellexecute(open ''#(DOCNAME0)'')'))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, 'A', d.name, d.value, doctype.QELKEY
FROM demo d, QELKEY k, doctype
ORDER BY d.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 4;

-- RIGHTS: R (1) in the default field (bit 20); R, W, D (7) in the owner field.
WITH element (offset, name, description, file_type, file_name) AS (VALUES
    (1, 'Document demo', 'its document file made and opened by the demo', 'DEMODOC',
     'documentdemo'),
    (2, 'Part demo', 'a part with its structure', NULL, NULL),
    (3, 'Part demo child 1', 'a part of Part demo', NULL, NULL),
    (4, 'Part demo child 2', 'a part of Part demo', NULL, NULL),
    (5, 'Part demo child 1.1', 'a part of Part demo child 1', NULL, NULL))
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, OWNER, RIGHTS, FILE_TYPE, FILE_NAME)
SELECT k.QELKEY + e.offset, 'DEMO.DRAWING', e.name, e.description, 'demo', 1048583,
       e.file_type, e.file_name
FROM element e, QELKEY k
ORDER BY e.offset;

-- The part links, from the parent (offset) to the child (offset) of the elements above.
WITH link (offset, parent, child, position) AS (VALUES
    (6, 2, 3, '10'),
    (7, 2, 4, '20'),
    (8, 3, 5, '10'))
INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, POSITION)
SELECT k.QELKEY + l.offset, k.QELKEY + l.parent, k.QELKEY + l.child, 'DEMO.XREF.ITEM',
       l.position
FROM link l, QELKEY k
ORDER BY l.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 8;
