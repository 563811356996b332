-- What the demo's login looks for: its site DEMO (vantrel.ini names it in LOCATION), whose key the
-- login exports as LOCATION_QELKEY; and the function OnLogin that the login calls on the user's
-- record of the user administration: the folder type Folder_UserAdministration gains the
-- procedure module "demo_login.dbq" (shipped in the module's etc folder), whose OnLogin answers 0.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the
-- folder type Folder_UserAdministration.
INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) SELECT QELKEY + 1, 'DEMO', NULL FROM QELKEY;
UPDATE QELKEY SET QELKEY = QELKEY + 1;

WITH folder AS (
    SELECT t.QELKEY FROM CONFIGURATION2 t, CONFIGURATION2 f
    WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'Folder_UserAdministration'
      AND t.PARENT = f.QELKEY AND f.TYPE = 'C' AND f.NAME = 'Folders'),
module (offset, type, name, value, parent_offset) AS (VALUES
    (1, 'C', 'Modules', NULL, NULL),
    (2, 'C', 'Procedures', NULL, 1),
    (3, 'A', 'Type', 'DBQ', 2),
    (4, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_login.dbq', 2))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + m.offset, 2, m.type, m.name, m.value,
       CASE WHEN m.parent_offset IS NULL THEN (SELECT QELKEY FROM folder)
            ELSE k.QELKEY + m.parent_offset END
FROM module m, QELKEY k
ORDER BY m.offset;
-- The key table moves past the 4 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 4;
