-- The text records of the demo: the drawing "Text demo", owned by the demo user (the member of
-- the group DEMO) and its group, with a description that the demo writes into a RecInfo file,
-- changes there and reads back. Everybody reads it; its owner also writes and deletes it.
INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, DESCRIPTION, OWNER, OWNER_GROUP, RIGHTS)
SELECT k.QELKEY + 1, 'DEMO.DRAWING', 'Text demo', 'A drawing written as text records',
       (SELECT u.USERID FROM VTL_USER u, XREF_USER x, USER_GROUP g
        WHERE x.PARENT_QELKEY = u.QELKEY AND x.CHILD_QELKEY = g.QELKEY AND g.GROUPID = 'DEMO'),
       'DEMO', 7 + 1024 + 1048576
FROM QELKEY k;
UPDATE QELKEY SET QELKEY = QELKEY + 1;
