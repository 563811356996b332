-- The sample plug-ins of the demonstration, added to a demonstration database that holds the demo
-- configuration: the element type DEMO.ITEM gains a function module of the library
-- "vtlsample.dll" (found along VTLDLLPath, the module's folder) and one of the .NET assembly
-- VtlSamplePlugin.dll beside the module, in the global profile (PROFILE 2) like the type.
-- Keys are drawn from the key table QELKEY; a row's parent is the row at parent_offset, or the
-- type's "Modules" component.
WITH modules AS (
    SELECT m.QELKEY FROM CONFIGURATION2 m, CONFIGURATION2 t
    WHERE t.PROFILE = 2 AND t.TYPE = 'C' AND t.NAME = 'DEMO.ITEM'
      AND m.PARENT = t.QELKEY AND m.TYPE = 'C' AND m.NAME = 'Modules'),
plugin (offset, type, name, value, parent_offset) AS (VALUES
    (1, 'C', 'Library', NULL, NULL),
    (2, 'A', 'Type', 'DLL', 1),
    (3, 'A', 'ModuleName', 'vtlsample.dll', 1),
    (4, 'C', 'Assembly', NULL, NULL),
    (5, 'A', 'Type', 'NET', 4),
    (6, 'A', 'ModuleName', '$(PRGPATH:/+)VtlSamplePlugin.dll', 4))
INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT)
SELECT k.QELKEY + p.offset, 2, p.type, p.name, p.value,
       CASE WHEN p.parent_offset IS NULL THEN (SELECT QELKEY FROM modules)
            ELSE k.QELKEY + p.parent_offset END
FROM plugin p, QELKEY k
ORDER BY p.offset;
-- The key table moves past the 6 keys used.
UPDATE QELKEY SET QELKEY = QELKEY + 6;
