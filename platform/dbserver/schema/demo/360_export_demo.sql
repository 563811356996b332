-- The XML export of the demo: the element type DEMO.ITEM, and with it every record of the demo
-- folder ELEMENT, gains the procedure module "demo_export.dbq" (shipped in the module's etc
-- folder) with the record function WriteXMLRecord, which writes the record into the session's
-- current XML export document ("___RecordBuffer writeXml __CURRENT__") and answers its result.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the
-- type's component "Modules".
WITH vuv AS (
    SELECT QELKEY FROM CONFIGURATION2 WHERE PROFILE = 2 AND TYPE = 'C' AND NAME = 'QEL:vuv'),
types AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, vuv
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'EntityTypes' AND c.PARENT = vuv.QELKEY),
item AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, types
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'DEMO.ITEM' AND c.PARENT = types.QELKEY),
modules AS (
    SELECT c.QELKEY FROM CONFIGURATION2 c, item
    WHERE c.PROFILE = 2 AND c.TYPE = 'C' AND c.NAME = 'Modules' AND c.PARENT = item.QELKEY),
module (offset, type, name, value, parent_offset) AS (VALUES
    (1, 'C', 'Procedures', NULL, NULL),
    (2, 'A', 'Type', 'DBQ', 1),
    (3, 'A', 'ModuleName', '$(PRGPATH:/+)etc/demo_export.dbq', 1))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + m.offset, 2, m.type, m.name, m.value,
       CASE WHEN m.parent_offset IS NULL THEN (SELECT QELKEY FROM modules)
            ELSE k.QELKEY + m.parent_offset END
FROM module m, QELKEY k
ORDER BY m.offset;
-- The key table moves past the 3 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 3;
