#pragma once
// What Oracle requires of a table's rows before ALTER TABLE ... MODIFY changes a column: a
// column whose type family changes (character, number, or another type) or whose precision or
// scale decreases must hold NULL only (ORA-01439, ORA-01440), a shorter character length must
// hold every value (ORA-01441), NOT NULL finds no NULL (ORA-02296). The checks are statements
// that call vtl_modify_refused(number, owner), which fails with Oracle's error of the number.
// Pure functions; any thread.

#include <string>
#include <vector>

namespace platform::dbserver {

// A column's type: its name as written and its plain sizes (none when it has none or they are
// no plain numbers).
struct OracleColumnType {
    std::string name;
    std::vector<long long> sizes;
};
// The type of a column definition text (the column's name first); an empty name for none.
OracleColumnType OracleTypeOf(const std::string& definition);

// The statements, each led by ";", that fail the change of the column (table and column as SQL
// names) from type old_type to new_type (its name empty: the type stays) and, with not_null, to
// NOT NULL, with Oracle's error where a row of the table forbids it; owner names the login in
// ORA-02296.
std::string OracleModifyChecks(const std::string& table, const std::string& column,
                               const OracleColumnType& old_type, const OracleColumnType& new_type,
                               bool not_null, const std::string& owner);

// The error of vtl_modify_refused(number, owner): ORA-01439, ORA-01440, ORA-01441 or ORA-02296.
std::string OracleModifyRefusal(long long number, const std::string& owner);

} // namespace platform::dbserver
