-- The configuration every new database starts with, so that its users can log in:
-- - the profile tiers (PROFILE 0), most general first as their VALUE texts order them: the
--   global profile, then every group profile, then every user profile;
-- - the global profile's registration (PROFILE 1) under the number 2;
-- - the global tree (PROFILE 2): a root, its child "QEL:vuv" and below that the empty components
--   the session hands out by configuration type.
-- The keys are drawn from the key table QELKEY like every other key, so later keys follow them;
-- a row's parent is the row at parent_offset, or 0.00001 (a root or a meta row) for none.
WITH defaults (offset, profile, type, name, value, parent_offset) AS (VALUES
    (1, 0, 'A', 'GLOBAL', '1', NULL),
    (2, 0, 'A', 'GROUP:', '2', NULL),
    (3, 0, 'A', 'USER:', '3', NULL),
    (4, 1, 'A', 'GLOBAL', '2', NULL),
    (5, 2, 'C', 'Root', NULL, NULL),
    (6, 2, 'C', 'QEL:vuv', NULL, 5),
    (7, 2, 'C', 'GUIViews', NULL, 6),
    (8, 2, 'C', 'Folders', NULL, 6),
    (9, 2, 'C', 'FolderStructure', NULL, 6),
    (10, 2, 'C', 'DocumentTypes', NULL, 6),
    (11, 2, 'C', 'DocumentTypesStructure', NULL, 6),
    (12, 2, 'C', 'EntityTypes', NULL, 6),
    (13, 2, 'C', 'EntityTypesStructure', NULL, 6),
    (14, 2, 'C', 'ApplicationTypes', NULL, 6),
    (15, 2, 'C', 'ApplicationTypesStructure', NULL, 6),
    (16, 2, 'C', 'Status', NULL, 6))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, d.profile, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN 0.00001 ELSE k.QELKEY + d.parent_offset END
FROM defaults d, QELKEY k
ORDER BY d.offset;
-- The key table moves past the 16 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 16;
