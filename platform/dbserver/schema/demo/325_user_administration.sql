-- The types of the user tables in the demo configuration (global profile, below "QEL:vuv"):
-- - the element types VTL.USER, VTL.GROUP and VTL.MEMBERSHIP, each with the rights of the groups
--   on their records: every right for ADMINISTRATORS, reading for the demo group DEMO, nothing
--   for any other group. The user tables have no RIGHTS column, so these rights are the rights
--   on each of their rows: only an administrator writes users, groups and memberships (the
--   server's own writes of these rows run in kernel-rights mode and pass);
-- - the folder types VTL_USER and VIEW_USER (users), USER_GROUP (groups) and XREF_USER
--   (memberships), which give the folders on those tables their element type.
-- Every type hangs in a structure component of its own, so that none derives from another.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the
-- type component named by part.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
users (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'VTL.USER', NULL, NULL, 'EntityTypes'),
    (2, 'A', 'Description', 'User', 1, NULL),
    (3, 'C', 'Rights', NULL, 1, NULL),
    (4, 'A', 'ADMINISTRATORS', '+R+W+D+C+O+G+A+L', 3, NULL),
    (5, 'A', 'DEMO', '+R', 3, NULL),
    (6, 'C', 'VTL.GROUP', NULL, NULL, 'EntityTypes'),
    (7, 'A', 'Description', 'Group of users', 6, NULL),
    (8, 'C', 'Rights', NULL, 6, NULL),
    (9, 'A', 'ADMINISTRATORS', '+R+W+D+C+O+G+A+L', 8, NULL),
    (10, 'A', 'DEMO', '+R', 8, NULL),
    (11, 'C', 'VTL.MEMBERSHIP', NULL, NULL, 'EntityTypes'),
    (12, 'A', 'Description', 'Membership of a user in a group', 11, NULL),
    (13, 'C', 'Rights', NULL, 11, NULL),
    (14, 'A', 'ADMINISTRATORS', '+R+W+D+C+O+G+A+L', 13, NULL),
    (15, 'A', 'DEMO', '+R', 13, NULL),
    (16, 'C', 'Users', NULL, NULL, 'EntityTypesStructure'),
    (17, 'A', '1', 'VTL.USER', 16, NULL),
    (18, 'C', 'Groups', NULL, NULL, 'EntityTypesStructure'),
    (19, 'A', '1', 'VTL.GROUP', 18, NULL),
    (20, 'C', 'Memberships', NULL, NULL, 'EntityTypesStructure'),
    (21, 'A', '1', 'VTL.MEMBERSHIP', 20, NULL),
    (22, 'C', 'VTL_USER', NULL, NULL, 'Folders'),
    (23, 'A', 'Description', 'Users', 22, NULL),
    (24, 'A', 'ENTITY_TYPE', 'VTL.USER', 22, NULL),
    (25, 'C', 'VIEW_USER', NULL, NULL, 'Folders'),
    (26, 'A', 'Description', 'Users with their active group', 25, NULL),
    (27, 'A', 'ENTITY_TYPE', 'VTL.USER', 25, NULL),
    (28, 'C', 'USER_GROUP', NULL, NULL, 'Folders'),
    (29, 'A', 'Description', 'Groups of users', 28, NULL),
    (30, 'A', 'ENTITY_TYPE', 'VTL.GROUP', 28, NULL),
    (31, 'C', 'XREF_USER', NULL, NULL, 'Folders'),
    (32, 'A', 'Description', 'Memberships of users in groups', 31, NULL),
    (33, 'A', 'ENTITY_TYPE', 'VTL.MEMBERSHIP', 31, NULL),
    (34, 'C', 'Users', NULL, NULL, 'FolderStructure'),
    (35, 'A', '1', 'VTL_USER', 34, NULL),
    (36, 'C', 'UsersWithGroup', NULL, NULL, 'FolderStructure'),
    (37, 'A', '1', 'VIEW_USER', 36, NULL),
    (38, 'C', 'Groups', NULL, NULL, 'FolderStructure'),
    (39, 'A', '1', 'USER_GROUP', 38, NULL),
    (40, 'C', 'Memberships', NULL, NULL, 'FolderStructure'),
    (41, 'A', '1', 'XREF_USER', 40, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + u.offset, 2, u.type, u.name, u.value,
       CASE WHEN u.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = u.part)
            ELSE k.QELKEY + u.parent_offset END
FROM users u, QELKEY k
ORDER BY u.offset;
-- The key table moves past the 41 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 41;
