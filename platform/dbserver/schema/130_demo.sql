-- A table of the demonstration session: documents with a title, a price and a release date,
-- written through the record buffers of a folder on the table, and the read rights of each
-- document (owner, owner group, the groups everybody is restricted to, and the rights bits);
-- a document without rights is readable by every user. ENTITY_TYPE names the document's element
-- type; FILE_ORIG_AT the site the document comes from, FILE_ORIG_TO the site it is handed to.
-- FILE_TYPE names the document type that places the document's files, FILE_NAME their name.
-- FILE_EXT, FILE_UTC (seconds since 1970, UTC) and FILE_SIZE describe its document file 0 as the
-- last check found it; FILE_PROPS_DIRTY and NEWER_VERSION_EXISTS are flags (1 or 0).
CREATE TABLE DEMO_DOCUMENT (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    TITLE VARCHAR(80) COLLATE NOCASE,
    PRICE DECIMAL(10,2),
    RELEASED DATETIME,
    OWNER VARCHAR(30) COLLATE NOCASE,
    OWNER_GROUP VARCHAR(30) COLLATE NOCASE,
    WORLD_GROUP VARCHAR(30) COLLATE NOCASE,
    RIGHTS INT,
    ENTITY_TYPE VARCHAR(40),
    FILE_ORIG_AT VARCHAR(30) COLLATE NOCASE,
    FILE_ORIG_TO VARCHAR(30) COLLATE NOCASE,
    FILE_TYPE VARCHAR(40),
    FILE_EXT VARCHAR(20),
    FILE_UTC BIGINT,
    FILE_SIZE BIGINT,
    FILE_PROPS_DIRTY INT,
    NEWER_VERSION_EXISTS INT,
    FILE_NAME VARCHAR(80)
);
