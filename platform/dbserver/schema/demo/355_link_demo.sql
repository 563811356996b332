-- The element links of the demo configuration: a relationship of the element type DEMO.ITEM with
-- itself, which DEMO.DRAWING inherits, stored from the child's side as such a relationship names
-- its key columns (the first element's key in CHILD_QELKEY, the second's in PARENT_QELKEY); and two
-- drawings of the demo user, which anybody may read, to be linked.
INSERT INTO RELATIONSHIP_TYPE
    (RELATIONSHIP_ID, PARENT_ENTITY, CHILD_ENTITY, PARENT_FIELD_NAME, CHILD_FIELD_NAME)
VALUES ('DEMO.XREF.ITEM', 'DEMO.ITEM', 'DEMO.ITEM', 'CHILD_QELKEY', 'PARENT_QELKEY');

-- RIGHTS: R, W, D (7) in the owner field and R in the default field (bit 20), as "Delete demo".
WITH element (offset, name) AS (VALUES (1, 'Link demo 1'), (2, 'Link demo 2'))
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, OWNER, RIGHTS)
SELECT k.QELKEY + e.offset, 'DEMO.DRAWING', e.name, 'linked by the demo', 'demo', 1048583
FROM element e, QELKEY k
ORDER BY e.offset;
UPDATE QELKEY SET QELKEY = QELKEY + 2;
