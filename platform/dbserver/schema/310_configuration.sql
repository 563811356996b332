-- The configuration tree: one row per element (component "C" or attribute "A") in one profile.
-- PARENT is the key of the row of the owning component, 0.00001 for the root; a row may hang
-- below a row of another, more general profile. SELECT * delivers the columns in this order.
CREATE TABLE CONFIGURATION2 (
    QELKEY FLOAT NOT NULL PRIMARY KEY,
    PROFILE INT NOT NULL,
    TYPE VARCHAR(1) COLLATE NOCASE NOT NULL,
    NAME VARCHAR(80) COLLATE NOCASE NOT NULL,
    VALUE VARCHAR(250) COLLATE NOCASE,
    PARENT FLOAT NOT NULL
);
CREATE INDEX CONFIGURATION2_PARENT ON CONFIGURATION2 (PARENT);

-- qel_get_qelkey_for_cfg and qel_get_qelkey_for_configuration (the older name, same parameters):
-- the key of the row of @parentval, @nameval and @layerval in @retval, with @typeOfElement 1;
-- without such a row a new key from qel_generate_qelkey, with @typeOfElement 0.
-- qel_purge_vuv: deletes the subtree of the component path @PATH ("/a/b") in each profile of
-- the comma list @PROFILESID; returns 1 when it deleted rows, else 0.
INSERT INTO server_procedures (name) VALUES
    ('qel_get_qelkey_for_cfg'), ('qel_get_qelkey_for_configuration'), ('qel_purge_vuv');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_get_qelkey_for_cfg', 1, '@typeOfElement', 3, 2, 0),
    ('qel_get_qelkey_for_cfg', 2, '@retval', 5, 2, 0),
    ('qel_get_qelkey_for_cfg', 3, '@parentval', 5, 1, 0),
    ('qel_get_qelkey_for_cfg', 4, '@nameval', 200, 1, 80),
    ('qel_get_qelkey_for_cfg', 5, '@layerval', 3, 1, 0),
    ('qel_get_qelkey_for_configuration', 1, '@typeOfElement', 3, 2, 0),
    ('qel_get_qelkey_for_configuration', 2, '@retval', 5, 2, 0),
    ('qel_get_qelkey_for_configuration', 3, '@parentval', 5, 1, 0),
    ('qel_get_qelkey_for_configuration', 4, '@nameval', 200, 1, 80),
    ('qel_get_qelkey_for_configuration', 5, '@layerval', 3, 1, 0),
    ('qel_purge_vuv', 1, '@PATH', 200, 1, 255),
    ('qel_purge_vuv', 2, '@PROFILESID', 200, 1, 255);
