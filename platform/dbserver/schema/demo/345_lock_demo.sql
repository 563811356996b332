-- The locks and deletions of the demo configuration (global profile, below "QEL:vuv"):
-- - the element type DEMO.ITEM, and with it DEMO.DRAWING, gets its base folder ELEMENT, through
--   which a client's key finds its elements; DEMO.DRAWING gets the rights of the demo group DEMO:
--   every right, the lock right L among them;
-- - three drawings that every user may read (the read right in the rights word's default field):
--   "Lock demo", owned by "other" and not locked; "Locked demo", owned by "other" with the lock
--   bit L in its owner field; "Delete demo", owned by the demo user with R, W and D, a document
--   of the demo document type DEMODOC whose file is named "deletedemo".
-- Keys are drawn from the key table QELKEY, as in the demo types.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
types AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'EntityTypes' AND c.PARENT = vuv.QELKEY),
type (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, types
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = types.QELKEY),
demo (offset, type, name, value, parent_offset, parent_type) AS (VALUES
    (1, 'A', 'BaseFolder', 'ELEMENT', NULL, 'DEMO.ITEM'),
    (2, 'C', 'Rights', NULL, NULL, 'DEMO.DRAWING'),
    (3, 'A', 'DEMO', '+R+W+D+C+O+G+A+L', 2, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM type WHERE type.name = d.parent_type)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 3;

-- RIGHTS: R (1) in the default field (bit 20); R, W, D (7) in the owner field, with the lock bit L
-- (128) for "Locked demo".
WITH element (offset, name, description, owner, rights, file_type, file_name) AS (VALUES
    (1, 'Lock demo', 'locked and unlocked by the demo', 'other', 1048583, NULL, NULL),
    (2, 'Locked demo', 'locked by another user', 'other', 1048711, NULL, NULL),
    (3, 'Delete demo', 'deleted with its file by the demo', 'demo', 1048583, 'DEMODOC',
     'deletedemo'))
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, OWNER, RIGHTS, FILE_TYPE, FILE_NAME)
SELECT k.QELKEY + e.offset, 'DEMO.DRAWING', e.name, e.description, e.owner, e.rights,
       e.file_type, e.file_name
FROM element e, QELKEY k
ORDER BY e.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 3;
