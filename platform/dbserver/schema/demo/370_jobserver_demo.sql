-- The job server of the demo configuration (global profile, below "QEL:vuv"): the entity types
-- QEL.JOBSERVER.EXEC (jobs, base folder Folder_All_Jobserver) and QEL.JOBSERVER.TYPE (job types,
-- base folder Folder_Jobserver_Type), each in a structure component of its own, and the two
-- folders on the table JOBSERVER; the demo group DEMO reads and writes jobs and job types; the
-- job type TOUCH (priority 1, one minute) makes a job of an element without a
-- create hook (its create command answers 0) whose run touches the file "job-<ident>.done" in
-- the job server's working folder and waits for that program.
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
part (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = vuv.QELKEY),
jobs (offset, type, name, value, parent_offset, part) AS (VALUES
    (1, 'C', 'QEL.JOBSERVER.EXEC', NULL, NULL, 'EntityTypes'),
    (2, 'A', 'Description', 'Job of the job server', 1, NULL),
    (3, 'A', 'BaseFolder', 'Folder_All_Jobserver', 1, NULL),
    (4, 'C', 'QEL.JOBSERVER.TYPE', NULL, NULL, 'EntityTypes'),
    (5, 'A', 'Description', 'Job type of the job server', 4, NULL),
    (6, 'A', 'BaseFolder', 'Folder_Jobserver_Type', 4, NULL),
    (7, 'C', 'JobServerJobs', NULL, NULL, 'EntityTypesStructure'),
    (8, 'A', '1', 'QEL.JOBSERVER.EXEC', 7, NULL),
    (9, 'C', 'JobServerTypes', NULL, NULL, 'EntityTypesStructure'),
    (10, 'A', '1', 'QEL.JOBSERVER.TYPE', 9, NULL),
    (11, 'C', 'Folder_All_Jobserver', NULL, NULL, 'Folders'),
    (12, 'A', 'Description', 'All jobs of the job server', 11, NULL),
    (13, 'A', 'DBVIEW', 'JOBSERVER', 11, NULL),
    (14, 'A', 'EntityType', 'QEL.JOBSERVER.EXEC', 11, NULL),
    (15, 'C', 'Folder_Jobserver_Type', NULL, NULL, 'Folders'),
    (16, 'A', 'Description', 'Job types of the job server', 15, NULL),
    (17, 'A', 'DBVIEW', 'JOBSERVER', 15, NULL),
    (18, 'A', 'EntityType', 'QEL.JOBSERVER.TYPE', 15, NULL),
    (19, 'C', 'JobServerJobs', NULL, NULL, 'FolderStructure'),
    (20, 'A', '1', 'Folder_All_Jobserver', 19, NULL),
    (21, 'C', 'JobServerTypes', NULL, NULL, 'FolderStructure'),
    (22, 'A', '1', 'Folder_Jobserver_Type', 21, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + j.offset, 2, j.type, j.name, j.value,
       CASE WHEN j.parent_offset IS NULL THEN (SELECT key FROM part WHERE part.name = j.part)
            ELSE k.QELKEY + j.parent_offset END
FROM jobs j, QELKEY k
ORDER BY j.offset;
-- The key table moves past the 22 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 22;

WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
types AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'EntityTypes' AND c.PARENT = vuv.QELKEY),
type (name, key) AS (
    SELECT c.NAME, c.QELKEY FROM CONFIGURATION2 c, types
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.PARENT = types.QELKEY),
demo (offset, type, name, value, parent_offset, parent_type) AS (VALUES
    (1, 'C', 'Rights', NULL, NULL, 'QEL.JOBSERVER.EXEC'),
    (2, 'A', 'DEMO', '+R+W', 1, NULL),
    (3, 'C', 'Rights', NULL, NULL, 'QEL.JOBSERVER.TYPE'),
    (4, 'A', 'DEMO', '+R+W', 3, NULL))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + d.offset, 2, d.type, d.name, d.value,
       CASE WHEN d.parent_offset IS NULL THEN (SELECT key FROM type WHERE type.name = d.parent_type)
            ELSE k.QELKEY + d.parent_offset END
FROM demo d, QELKEY k
ORDER BY d.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 4;

INSERT INTO JOBSERVER (QELKEY, ENTITY_TYPE, IDENT, SHORT_DESC, PRIORITY, JOB_TIMEOUT,
                       CMD_CREATE_JOB, CMD_DO_JOB)
SELECT k.QELKEY + 1, 'QEL.JOBSERVER.TYPE', 'TOUCH', 'Touches a file for the element', 1, 1,
       '___Return_0', 'touch job-@(IDENT:t).done' || char(10) || 'lastcreatedprocesswait(60000)'
FROM QELKEY k;
UPDATE QELKEY SET QELKEY = QELKEY + 1;
