-- The user administration's folder in the demo configuration (global profile, below "QEL:vuv"):
-- the folder type Folder_UserAdministration on the view VIEW_USER, whose records are users
-- (VTL.USER). The login calls its user-administration functions on the user's own record there.
-- The type hangs in a structure component "UserAdministration" of its own. Keys are drawn from
-- the key table QELKEY, as in the demo types.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
demo (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'Folder_UserAdministration', NULL, NULL, 'Folders'),
    (2, 'A', 'Description', 'User administration', 1, NULL),
    (3, 'A', 'DBVIEW', 'VIEW_USER', 1, NULL),
    (4, 'A', 'ENTITY_TYPE', 'VTL.USER', 1, NULL),
    (5, 'C', 'UserAdministration', NULL, NULL, 'FolderStructure'),
    (6, 'A', '1', 'Folder_UserAdministration', 5, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = d.part)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 6 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 6;
