-- New keys of the folders' records: tlvr_keygen_vinc counts up a counter at a fixed place of the
-- start value, qel_create_key ("X" or "x") makes a start value unique by a decimal suffix. Both
-- are called as (@START_VALUES IN OUT, @VIEW_NAME, @GEN_SPEC, @FIELD_NAMES, @FIELD_LENGTHS): the
-- start values, field names and lengths are lists joined by ","; the first field is the key's,
-- the further ones narrow which rows of the view count. The return value is a status: 0 the new
-- key is in @START_VALUES; 1 the counter or the suffix no longer fits its length; -1 an unknown
-- letter, -2 a malformed counter description or length, -3 lists that do not give one value and
-- one length per field, -4 an unknown view, -5 an unknown field. Unless 0, @START_VALUES holds
-- the first start value as sent.
--
-- KEYGEN_ISSUED records what was handed out: one row per counter group (kind 'D': the field
-- names and further start values with the counter's place as KEY_GROUP, the text around the
-- counter as KEY_VALUE, the last counter as COUNTER_VALUE) and one row per unique name (kind 'X':
-- the field names and further start values as KEY_GROUP, the name as KEY_VALUE).
CREATE TABLE KEYGEN_ISSUED (
    VIEW_NAME VARCHAR(128) COLLATE NOCASE NOT NULL,
    KEY_KIND CHAR(1) NOT NULL,
    KEY_GROUP VARCHAR(4000) COLLATE NOCASE NOT NULL,
    KEY_VALUE VARCHAR(4000) COLLATE NOCASE NOT NULL,
    COUNTER_VALUE INTEGER,
    PRIMARY KEY (VIEW_NAME, KEY_KIND, KEY_GROUP, KEY_VALUE)
);

INSERT INTO server_procedures (name) VALUES ('qel_create_key'), ('tlvr_keygen_vinc');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('qel_create_key', 1, '@START_VALUES', 200, 3, 4000),
    ('qel_create_key', 2, '@VIEW_NAME', 200, 1, 4000),
    ('qel_create_key', 3, '@GEN_SPEC', 200, 1, 4000),
    ('qel_create_key', 4, '@FIELD_NAMES', 200, 1, 4000),
    ('qel_create_key', 5, '@FIELD_LENGTHS', 200, 1, 4000),
    ('tlvr_keygen_vinc', 1, '@START_VALUES', 200, 3, 4000),
    ('tlvr_keygen_vinc', 2, '@VIEW_NAME', 200, 1, 4000),
    ('tlvr_keygen_vinc', 3, '@GEN_SPEC', 200, 1, 4000),
    ('tlvr_keygen_vinc', 4, '@FIELD_NAMES', 200, 1, 4000),
    ('tlvr_keygen_vinc', 5, '@FIELD_LENGTHS', 200, 1, 4000);
