-- The rows of a few profiles (a session's layers, the profile meta rows 0 and 1) are read by
-- PROFILE: with this index that costs their rows, not the whole table.
CREATE INDEX CONFIGURATION2_PROFILE ON CONFIGURATION2 (PROFILE);
