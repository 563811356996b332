-- sp_password [@old,] @new [, @loginame]: changes the password of a server login; the old
-- password must be given and right. Returns 0.
INSERT INTO server_procedures (name) VALUES ('sp_password');
INSERT INTO server_procedure_parameters
    (procedure_name, ordinal, name, ado_type, direction, size, optional)
VALUES
    ('sp_password', 1, '@old', 202, 1, 128, 1),
    ('sp_password', 2, '@new', 202, 1, 128, 0),
    ('sp_password', 3, '@loginame', 202, 1, 128, 1);
