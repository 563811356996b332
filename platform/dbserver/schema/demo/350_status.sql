-- The status model of the demo configuration, in the global profile (PROFILE 2) below the
-- component "Status" of "QEL:vuv": the status "00001", in which the demo types start, and the
-- status "00003", released, whose rights take W and D away; a transition leads each way, its
-- command a function that does nothing. Keys are drawn from the key table QELKEY, as in the demo
-- types.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
demo (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', '00001', NULL, NULL, 'Status'),
    (2, 'A', 'Name', '#TxSTAT001', 1, NULL),
    (3, 'A', 'Default', 'isEtype("DEMO.ITEM")', 1, NULL),
    (4, 'A', 'Icon', 'sta00001.ico', 1, NULL),
    (5, 'A', 'setRights', 'OwnerRights=+W+D', 1, NULL),
    (6, 'C', '00003', NULL, 1, NULL),
    (7, 'A', 'Name', '#TxSTAT104', 6, NULL),
    (8, 'A', 'Command', '___Return_0', 6, NULL),
    (9, 'C', '00003', NULL, NULL, 'Status'),
    (10, 'A', 'Name', '#TxSTAT003', 9, NULL),
    (11, 'A', 'Icon', 'sta00003.ico', 9, NULL),
    (12, 'A', 'setRights', 'OwnerRights=-W-D GroupRights=-W-D DefaultRights=-W-D', 9, NULL),
    (13, 'C', '00001', NULL, 9, NULL),
    (14, 'A', 'Name', '#TxSTAT105', 13, NULL),
    (15, 'A', 'Command', '___Return_0', 13, NULL),
    (16, 'A', 'Backward', '1', 13, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 16 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 16;

-- The demo item's records are found in the demo folder by their key.
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + 1, 2, 'A', 'Basefolder', 'ELEMENT', t.QELKEY
FROM QELKEY k, CONFIGURATION2 t
WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'DEMO.ITEM'
  AND NOT EXISTS (SELECT 1 FROM CONFIGURATION2 a
                  WHERE a.PARENT = t.QELKEY AND a.TYPE = 'A' AND a.NAME = 'Basefolder');
UPDATE QELKEY SET QELKEY = QELKEY + 1;

-- The drawing "Status demo" in the start status, owned by the demo user (the member of the
-- group DEMO) and its group; everybody reads it (R in the owner's, the group's and the default
-- rights), its owner also writes and deletes it.
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, OWNER, OWNER_GROUP, RIGHTS, STATUSKEY)
SELECT k.QELKEY + 1, 'DEMO.DRAWING', 'Status demo', 'A drawing whose status changes',
       (SELECT u.USERID FROM VTL_USER u, XREF_USER x, USER_GROUP g
        WHERE x.PARENT_QELKEY = u.QELKEY AND x.CHILD_QELKEY = g.QELKEY AND g.GROUPID = 'DEMO'),
       'DEMO', 7 + 1024 + 1048576, '00001'
FROM QELKEY k;
UPDATE QELKEY SET QELKEY = QELKEY + 1;
