-- A table of the demonstration session: documents with a title, a price and a release date,
-- written through the record buffers of a folder on the table, and the read rights of each
-- document (owner, owner group, the groups everybody is restricted to, and the rights bits);
-- a document without rights is readable by every user.
CREATE TABLE DEMO_DOCUMENT (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    TITLE VARCHAR(80) COLLATE NOCASE,
    PRICE DECIMAL(10,2),
    RELEASED DATETIME,
    OWNER VARCHAR(30) COLLATE NOCASE,
    OWNER_GROUP VARCHAR(30) COLLATE NOCASE,
    WORLD_GROUP VARCHAR(30) COLLATE NOCASE,
    RIGHTS INT
);
