-- Oracle compares texts as they are: its statements reach the database as
-- UPPER(USERID) = UPPER(...), which only an index of the same comparison serves.
DROP INDEX VTL_USER_USERID_UPPER;
CREATE INDEX VTL_USER_USERID_UPPER ON VTL_USER (UPPER(USERID));
