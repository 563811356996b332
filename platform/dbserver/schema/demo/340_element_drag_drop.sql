-- The drag and drop of the demo folder ELEMENT: its folder type gains a function module of the
-- library "vtldragdrop.dll" (found along VTLDLLPath, the module's folder) with the functions
-- DragSupported, GetXDropEffectIntern, GetXDropEffectExtern, GetDropEffectExtern, OnXDropIntern,
-- OnXDropExtern and OnDropExtern, in the global profile (PROFILE 2) like the type.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the
-- folder type ELEMENT.
WITH folder AS (
    SELECT t.QELKEY FROM CONFIGURATION2 t, CONFIGURATION2 f
    WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'ELEMENT'
      AND t.PARENT = f.QELKEY AND f.TYPE = 'C' AND f.NAME = 'Folders'),
module (offset, type, name, value, parent_offset) AS (VALUES
    (1, 'C', 'Modules', NULL, NULL),
    (2, 'C', 'DragDrop', NULL, 1),
    (3, 'A', 'Type', 'DLL', 2),
    (4, 'A', 'ModuleName', 'vtldragdrop.dll', 2))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + m.offset, 2, m.type, m.name, m.value,
       CASE WHEN m.parent_offset IS NULL THEN (SELECT QELKEY FROM folder)
            ELSE k.QELKEY + m.parent_offset END
FROM module m, QELKEY k
ORDER BY m.offset;
-- The key table moves past the 4 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 4;
