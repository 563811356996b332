-- tlvr_get_maxkey(@START_VALUE, @VIEW_NAME, @FIELD_NAME, @OFFSET, @LENGTH), a function: the
-- highest value of the field in the view among the rows whose first @OFFSET characters are those
-- of @START_VALUE (every row for 0), compared by the @LENGTH characters from @OFFSET; an empty
-- text when no row matches. An unknown view or field fails the call.
INSERT INTO server_procedures (name) VALUES ('tlvr_get_maxkey');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size)
VALUES
    ('tlvr_get_maxkey', 0, '@RETURN_VALUE', 200, 4, 8000),
    ('tlvr_get_maxkey', 1, '@START_VALUE', 200, 1, 8000),
    ('tlvr_get_maxkey', 2, '@VIEW_NAME', 200, 1, 128),
    ('tlvr_get_maxkey', 3, '@FIELD_NAME', 200, 1, 128),
    ('tlvr_get_maxkey', 4, '@OFFSET', 3, 1, 0),
    ('tlvr_get_maxkey', 5, '@LENGTH', 3, 1, 0);
