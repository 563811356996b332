-- Elements and their links. RELATIONSHIP_TYPE says which entity types a relationship joins and
-- where its links are stored: the table (default XREF_ELEMENT) and the two key columns that take
-- the parent's and the child's key (defaults PARENT_QELKEY and CHILD_QELKEY). A NULL in a row
-- would make the whole table unreadable for the link table, so the columns have their defaults
-- instead; a relationship of a type with itself, which is stored from the child's side, names
-- its columns (CHILD_QELKEY, PARENT_QELKEY). ELEMENT holds the elements of every entity type
-- (FILE_TYPE names the document type that places an element's files, FILE_NAME their name);
-- XREF_ELEMENT one row per link, the parent-type element's key in PARENT_QELKEY, the user and
-- group who made it in OWNER and OWNER_GROUP.
-- A document element names its document type (FILE_TYPE), its home site (FILE_ORIG_AT) and the
-- site it is moving to (FILE_ORIG_TO); its link to a site (QEL.XREF.DOC.LOCATION) carries in
-- LONG_DESC the sizes and times of its files as that site saw them.
-- An element's status is its STATUSKEY; a status change writes who made it and when
-- (STATUS_CHG_USER, STATUS_CHG_DATE), and CHECKED_1_BY names who checked it.
-- Folder_xref_Parent_EngineeringDocument is the parent element of each link, with the link's
-- child key and relationship.
CREATE TABLE RELATIONSHIP_TYPE (
    RELATIONSHIP_ID VARCHAR(80) COLLATE NOCASE NOT NULL,
    PARENT_ENTITY VARCHAR(80) COLLATE NOCASE NOT NULL,
    CHILD_ENTITY VARCHAR(80) COLLATE NOCASE NOT NULL,
    TABLENAME VARCHAR(128) COLLATE NOCASE NOT NULL DEFAULT 'XREF_ELEMENT',
    PARENT_FIELD_NAME VARCHAR(128) COLLATE NOCASE NOT NULL DEFAULT 'PARENT_QELKEY',
    CHILD_FIELD_NAME VARCHAR(128) COLLATE NOCASE NOT NULL DEFAULT 'CHILD_QELKEY',
    PRIMARY KEY (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY)
);

-- The document file 0 of an element as the last check of its files found it: FILE_EXT its
-- extension, FILE_UTC its modification time (UTC), FILE_SIZE its size in bytes;
-- FILE_PROPS_DIRTY and NEWER_VERSION_EXISTS flags (1 or 0) that document applications set.
CREATE TABLE ELEMENT (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    ENTITY_TYPE VARCHAR(80) COLLATE NOCASE NOT NULL,
    NAME VARCHAR(80) COLLATE NOCASE,
    DESCRIPTION VARCHAR(255) COLLATE NOCASE,
    FILE_TYPE VARCHAR(40),
    FILE_EXT VARCHAR(20),
    FILE_UTC DATETIME,
    FILE_SIZE BIGINT,
    FILE_PROPS_DIRTY INT,
    NEWER_VERSION_EXISTS INT,
    FILE_ORIG_AT VARCHAR(30) COLLATE NOCASE,
    FILE_ORIG_TO VARCHAR(30) COLLATE NOCASE,
    OWNER VARCHAR(30) COLLATE NOCASE,
    OWNER_GROUP VARCHAR(30) COLLATE NOCASE,
    RIGHTS INT,
    FILE_NAME VARCHAR(80),
    STATUSKEY VARCHAR(20) COLLATE NOCASE,
    STATUS_CHG_USER VARCHAR(30) COLLATE NOCASE,
    STATUS_CHG_DATE DATETIME,
    CHECKED_1_BY VARCHAR(30) COLLATE NOCASE
);

CREATE TABLE XREF_ELEMENT (
    QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY,
    PARENT_QELKEY DECIMAL(18,5) NOT NULL,
    CHILD_QELKEY DECIMAL(18,5) NOT NULL,
    RELATIONSHIP_ID VARCHAR(80) COLLATE NOCASE NOT NULL,
    POSITION VARCHAR(20) COLLATE NOCASE,
    OWNER VARCHAR(30) COLLATE NOCASE,
    OWNER_GROUP VARCHAR(30) COLLATE NOCASE,
    NUMBER1 FLOAT,
    LONG_DESC VARCHAR(2000)
);
CREATE INDEX XREF_ELEMENT_PARENT ON XREF_ELEMENT (PARENT_QELKEY);
CREATE INDEX XREF_ELEMENT_CHILD ON XREF_ELEMENT (CHILD_QELKEY);

CREATE VIEW Folder_xref_Parent_EngineeringDocument AS
SELECT ELEMENT.QELKEY, ELEMENT.ENTITY_TYPE, ELEMENT.NAME, ELEMENT.DESCRIPTION, ELEMENT.OWNER,
       ELEMENT.OWNER_GROUP, ELEMENT.RIGHTS, ELEMENT.STATUSKEY, ELEMENT.STATUS_CHG_USER,
       ELEMENT.STATUS_CHG_DATE, ELEMENT.CHECKED_1_BY, XREF_ELEMENT.CHILD_QELKEY AS X_CHILD_QELKEY,
       XREF_ELEMENT.RELATIONSHIP_ID AS X_RELATIONSHIP_ID
FROM ELEMENT INNER JOIN XREF_ELEMENT ON XREF_ELEMENT.PARENT_QELKEY = ELEMENT.QELKEY;
INSERT INTO server_view_texts (view_name, colid, ctext) VALUES
('Folder_xref_Parent_EngineeringDocument', 1,
'CREATE VIEW Folder_xref_Parent_EngineeringDocument AS
SELECT ELEMENT.QELKEY, ELEMENT.ENTITY_TYPE, ELEMENT.NAME, ELEMENT.DESCRIPTION, ELEMENT.OWNER,
       ELEMENT.OWNER_GROUP, ELEMENT.RIGHTS, ELEMENT.STATUSKEY, ELEMENT.STATUS_CHG_USER,
       ELEMENT.STATUS_CHG_DATE, ELEMENT.CHECKED_1_BY, XREF_ELEMENT.CHILD_QELKEY AS X_CHILD_QELKEY,
       XREF_ELEMENT.RELATIONSHIP_ID AS X_RELATIONSHIP_ID
FROM ELEMENT INNER JOIN XREF_ELEMENT ON XREF_ELEMENT.PARENT_QELKEY = ELEMENT.QELKEY');

-- qel_recursive_check521(@P_DUMMY, @P_CHILD, @P_PARENT, @P_RELATIONSHIP, @P_POSITION, @P_FLAG), a
-- function: may @P_PARENT get the child @P_CHILD? '0' yes, '1' the link exists already, '2' the
-- link would make an element its own ancestor. The element links are followed down to 100
-- levels, so links that form a cycle already end the walk.
INSERT INTO server_procedures (name) VALUES ('qel_recursive_check521');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size, precision, scale)
VALUES
    ('qel_recursive_check521', 0, '@RETURN_VALUE', 200, 4, 1, 0, 0),
    ('qel_recursive_check521', 1, '@P_DUMMY', 200, 1, 10, 0, 0),
    ('qel_recursive_check521', 2, '@P_CHILD', 131, 1, 0, 18, 5),
    ('qel_recursive_check521', 3, '@P_PARENT', 131, 1, 0, 18, 5),
    ('qel_recursive_check521', 4, '@P_RELATIONSHIP', 200, 1, 80, 0, 0),
    ('qel_recursive_check521', 5, '@P_POSITION', 200, 1, 20, 0, 0),
    ('qel_recursive_check521', 6, '@P_FLAG', 3, 1, 0, 0, 0);
