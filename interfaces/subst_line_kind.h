#pragma once
// The kind of line a substitution makes: plain text, or a line that is then run. For a line that
// is run, every value the substitution inserts (a record's field, a user's or a package's text,
// a folder name, an environment value) enters it as data of that line's syntax, while the marks
// of the configured text itself stay syntax. Header-only enumeration.

enum class SubstLineKind {
    // Text that is shown, stored or read as a whole: values inserted as they are.
    Text,
    // A ___Shell line ("cmd(args) rest; cmd2 ..."), run by ___ShellnoSubst.
    ShellLine,
    // The argument of a public function call, which the function substitutes again and splits
    // into words.
    ProcedureCall,
    // An SQL statement handed to the database.
    SqlStatement,
};
