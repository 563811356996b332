-- The folders of replication in the configuration every new database starts with (global
-- profile, below "QEL:vuv"): LOCATION and Folder_All_Location on the sites, the queue
-- Folder_ReplicatorQueue and the documents Folder_All_Document on the element table. Each folder
-- type hangs in a structure component of its own, so that none derives from another. Keys are
-- drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the type
-- component named by part.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
folders (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'LOCATION', NULL, NULL, 'Folders'),
    (2, 'A', 'Description', 'Sites', 1, NULL),
    (3, 'A', 'DBVIEW', 'LOCATION', 1, NULL),
    (4, 'C', 'Folder_All_Location', NULL, NULL, 'Folders'),
    (5, 'A', 'Description', 'All sites with their publishers', 4, NULL),
    (6, 'A', 'DBVIEW', 'LOCATION', 4, NULL),
    (7, 'C', 'Folder_ReplicatorQueue', NULL, NULL, 'Folders'),
    (8, 'A', 'Description', 'Files waiting for replication', 7, NULL),
    (9, 'A', 'DBVIEW', 'REPLICATOR_QUEUE', 7, NULL),
    (10, 'C', 'Folder_All_Document', NULL, NULL, 'Folders'),
    (11, 'A', 'Description', 'All documents', 10, NULL),
    (12, 'A', 'DBVIEW', 'ELEMENT', 10, NULL),
    (13, 'C', 'ReplicationSites', NULL, NULL, 'FolderStructure'),
    (14, 'A', '1', 'LOCATION', 13, NULL),
    (15, 'C', 'ReplicationSitePublishers', NULL, NULL, 'FolderStructure'),
    (16, 'A', '1', 'Folder_All_Location', 15, NULL),
    (17, 'C', 'ReplicationQueue', NULL, NULL, 'FolderStructure'),
    (18, 'A', '1', 'Folder_ReplicatorQueue', 17, NULL),
    (19, 'C', 'ReplicationDocuments', NULL, NULL, 'FolderStructure'),
    (20, 'A', '1', 'Folder_All_Document', 19, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + f.offset, 2, f.type, f.name, f.value,
       CASE WHEN f.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = f.part)
            ELSE k.QELKEY + f.parent_offset END
FROM folders f, QELKEY k
ORDER BY f.offset;
-- The key table moves past the 20 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 20;
