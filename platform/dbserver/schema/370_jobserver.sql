-- The job server's table. JOBSERVER holds the job types (entity type QEL.JOBSERVER.TYPE) and the
-- jobs made from them (QEL.JOBSERVER.EXEC); the demo configuration reads them through the
-- folders Folder_Jobserver_Type and Folder_All_Jobserver. A job is a
-- copy of its type's row with its status (STATUSKEY "Job01" waiting to "Job05"), its type's key
-- (JOBTYPE_QELKEY), its element (folder, key, ident and description), the claim of the job server
-- that took it (USERNAME) and its running log (NOTE). IDENT is unique: a job whose ident clashes
-- is inserted again under a new one. PRIORITY orders the waiting jobs, JOB_TIMEOUT gives a job's
-- minutes, the COND_ and CMD_ columns its conditions and command lines.
CREATE TABLE JOBSERVER (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    ENTITY_TYPE VARCHAR(80) COLLATE NOCASE NOT NULL,
    IDENT VARCHAR(80) COLLATE NOCASE NOT NULL UNIQUE,
    SHORT_DESC VARCHAR(255) COLLATE NOCASE,
    STATUSKEY VARCHAR(20) COLLATE NOCASE,
    JOBTYPE_QELKEY DECIMAL(18,5),
    PRIORITY INT,
    JOB_TIMEOUT INT,
    COND_CREATE_JOB VARCHAR(2000),
    COND_START_JOB VARCHAR(2000),
    CMD_CREATE_JOB VARCHAR(2000),
    CMD_PRE_JOB VARCHAR(2000),
    CMD_DO_JOB VARCHAR(2000),
    CMD_POST_JOB VARCHAR(2000),
    CMD_ON_OK VARCHAR(2000),
    CMD_ON_ERROR VARCHAR(2000),
    USERNAME VARCHAR(80) COLLATE NOCASE,
    STARTED_TIME VARCHAR(14),
    ELEMENT_FOLDER VARCHAR(80) COLLATE NOCASE,
    ELEMENT_QELKEY DECIMAL(18,5),
    ELEMENT_IDENT VARCHAR(80) COLLATE NOCASE,
    ELEMENT_SHORT_DESC VARCHAR(255) COLLATE NOCASE,
    NOTE TEXT,
    OWNER VARCHAR(30) COLLATE NOCASE,
    OWNER_GROUP VARCHAR(30) COLLATE NOCASE,
    WORLD_GROUP VARCHAR(30) COLLATE NOCASE,
    RIGHTS INT,
    DELETE_DATE DATETIME
);
CREATE INDEX JOBSERVER_WAITING ON JOBSERVER (STATUSKEY, JOBTYPE_QELKEY);
