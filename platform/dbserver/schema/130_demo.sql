-- A table of the demonstration session: documents with a title, a price and a release date,
-- written through the record buffers of a folder on the table.
CREATE TABLE DEMO_DOCUMENT (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    TITLE VARCHAR(80) COLLATE NOCASE,
    PRICE DECIMAL(10,2),
    RELEASED DATETIME
);
