-- The login finds the user's row by the upper-cased user id (UPPER(USERID) = UPPER(...)), for
-- the password check, the user's data, the memberships and the user administration's folder.
-- MS SQL compares texts without case: its statements reach the database as
-- UPPER(USERID) = UPPER(...) COLLATE NOCASE, which this index serves.
CREATE INDEX VTL_USER_USERID_UPPER ON VTL_USER (UPPER(USERID) COLLATE NOCASE);
