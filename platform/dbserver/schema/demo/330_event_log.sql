-- The event log of the demo configuration, in the global profile (PROFILE 2) below the type
-- components of "QEL:vuv":
-- - the element type VTL.LOG, on which the demo group holds the read right only;
-- - the folder type VTL_LOG on the table VTL_LOG, whose records are of that type.
-- Each type hangs in a structure component "EventLog" of its own, derived from no other type.
-- Keys are drawn from the key table QELKEY, as in the demo types.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
demo (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'VTL.LOG', NULL, NULL, 'EntityTypes'),
    (2, 'A', 'Description', 'Event log entry', 1, NULL),
    (3, 'C', 'Rights', NULL, 1, NULL),
    (4, 'A', 'DEMO', '+R', 3, NULL),
    (5, 'C', 'EventLog', NULL, NULL, 'EntityTypesStructure'),
    (6, 'A', '1', 'VTL.LOG', 5, NULL),
    (7, 'C', 'VTL_LOG', NULL, NULL, 'Folders'),
    (8, 'A', 'Description', 'Event log', 7, NULL),
    (9, 'A', 'DBVIEW', 'VTL_LOG', 7, NULL),
    (10, 'A', 'ENTITY_TYPE', 'VTL.LOG', 7, NULL),
    (11, 'C', 'EventLog', NULL, NULL, 'FolderStructure'),
    (12, 'A', '1', 'VTL_LOG', 11, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 12 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 12;
