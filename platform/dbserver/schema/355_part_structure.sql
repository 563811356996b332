-- Part structures over the element links: qel_part_structstl lists the parts below a part, down
-- to @P_LEVEL levels (every level for 0 or below), qel_part_sumstl the same parts summed per
-- element; both store their rows in STL_TMP under a new TEMP_ID, which the procedure hands back
-- in @TEMP_ID (its first argument stays empty in a call) and returns 0. A row's SORTNR orders
-- the list, LEVEL_NR is its level (from 1), QUANTITY the product of the links' NUMBER1 on the
-- way down (their sum per element in the summed list).
-- VIEW_STL_TMP_PART shows the rows with their elements' fields, VIEW_XREF_CHILD_PART each link
-- with its child element's fields (a child linked twice is shown twice, by the link's X_QELKEY).
CREATE TABLE STL_TMP (
    TEMP_ID VARCHAR(32) NOT NULL,
    SORTNR INTEGER NOT NULL,
    LEVEL_NR INTEGER NOT NULL,
    PARENT_QELKEY DECIMAL(18,5),
    QELKEY DECIMAL(18,5) NOT NULL,
    POSITION VARCHAR(20),
    QUANTITY DECIMAL(18,5),
    PRIMARY KEY (TEMP_ID, SORTNR)
);

CREATE VIEW VIEW_STL_TMP_PART AS
SELECT s.TEMP_ID, s.SORTNR, s.LEVEL_NR, s.PARENT_QELKEY, s.POSITION, s.QUANTITY, e.QELKEY,
       e.ENTITY_TYPE, e.NAME, e.DESCRIPTION, e.FILE_TYPE, e.FILE_EXT, e.FILE_UTC, e.FILE_SIZE,
       e.FILE_PROPS_DIRTY, e.NEWER_VERSION_EXISTS, e.FILE_ORIG_AT, e.FILE_ORIG_TO, e.OWNER,
       e.OWNER_GROUP, e.RIGHTS
FROM STL_TMP s, ELEMENT e
WHERE e.QELKEY = s.QELKEY;

CREATE VIEW VIEW_XREF_CHILD_PART AS
SELECT x.QELKEY AS X_QELKEY, x.PARENT_QELKEY AS X_PARENT_QELKEY, x.POSITION AS X_POSITION,
       x.NUMBER1 AS X_NUMBER1, x.RELATIONSHIP_ID AS X_RELATIONSHIP_ID, e.QELKEY, e.ENTITY_TYPE,
       e.NAME, e.DESCRIPTION, e.FILE_TYPE, e.FILE_EXT, e.FILE_UTC, e.FILE_SIZE,
       e.FILE_PROPS_DIRTY, e.NEWER_VERSION_EXISTS, e.FILE_ORIG_AT, e.FILE_ORIG_TO, e.OWNER,
       e.OWNER_GROUP, e.RIGHTS
FROM XREF_ELEMENT x, ELEMENT e
WHERE e.QELKEY = x.CHILD_QELKEY;

INSERT INTO server_procedures (name) VALUES ('qel_part_structstl'), ('qel_part_sumstl');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size, precision, scale)
VALUES
    ('qel_part_structstl', 1, '@TEMP_ID', 200, 3, 32, 0, 0),
    ('qel_part_structstl', 2, '@P_QELKEY', 131, 1, 0, 18, 5),
    ('qel_part_structstl', 3, '@P_LEVEL', 3, 1, 0, 0, 0),
    ('qel_part_sumstl', 1, '@TEMP_ID', 200, 3, 32, 0, 0),
    ('qel_part_sumstl', 2, '@P_QELKEY', 131, 1, 0, 18, 5),
    ('qel_part_sumstl', 3, '@P_LEVEL', 3, 1, 0, 0, 0);
