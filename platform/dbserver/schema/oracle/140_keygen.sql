-- qel_create_key and tlvr_keygen_vinc are functions on Oracle: the status is their return value
-- (NUMBER), P_START_VALUES (IN OUT) carries the new key; the other four are the same texts.
DELETE FROM server_procedure_parameters
WHERE procedure_name IN ('qel_create_key', 'tlvr_keygen_vinc');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_create_key', 0, 'RETVAL', 139, 4, 22),
    ('qel_create_key', 1, 'P_START_VALUES', 200, 3, 4000),
    ('qel_create_key', 2, 'P_VIEW_NAME', 200, 1, 4000),
    ('qel_create_key', 3, 'P_GEN_SPEC', 200, 1, 4000),
    ('qel_create_key', 4, 'P_FIELD_NAMES', 200, 1, 4000),
    ('qel_create_key', 5, 'P_FIELD_LENGTHS', 200, 1, 4000),
    ('tlvr_keygen_vinc', 0, 'RETVAL', 139, 4, 22),
    ('tlvr_keygen_vinc', 1, 'P_START_VALUES', 200, 3, 4000),
    ('tlvr_keygen_vinc', 2, 'P_VIEW_NAME', 200, 1, 4000),
    ('tlvr_keygen_vinc', 3, 'P_GEN_SPEC', 200, 1, 4000),
    ('tlvr_keygen_vinc', 4, 'P_FIELD_NAMES', 200, 1, 4000),
    ('tlvr_keygen_vinc', 5, 'P_FIELD_LENGTHS', 200, 1, 4000);
