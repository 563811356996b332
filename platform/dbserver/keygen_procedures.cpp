// The server's procedures that make the new keys of the folders' records:
//   tlvr_keygen_vinc  counts up a counter at a fixed place of the start value
//                     (counter description "[0]:offset:length:step", "0" for zero fill);
//   qel_create_key    with "X" or "x" makes the start value unique by a decimal suffix.
// Both take (start values IN OUT, view, generation type, field names, field lengths) and return a
// status: 0 the new key is in the first parameter; 1 the counter or the suffix no longer fits;
// negative for a request they cannot serve (kStatus* below). On 1 and below 0 the first parameter
// is the first start value as sent. Names are looked up in the catalogue and quoted, values bound.
// A key is drawn and recorded in KEYGEN_ISSUED inside the call's own transaction, which holds the
// database's write lock from before the first read (ServerConnection::CallProcedure), so no two
// callers, in any process, get the same key.
#include "platform/dbserver/bind_value.h"
#include "platform/dbserver/cp1252_case.h"
#include "platform/dbserver/schema_names.h"
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/server_procedures.h"
#include "platform/dbserver/sql_literals.h"
#include "platform/dbserver/statement_cache.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dbserver {

namespace {

constexpr int kStatusNoRoom = 1;
constexpr int kStatusUnknownLetter = -1;
constexpr int kStatusMalformedSpec = -2;
constexpr int kStatusListsDiffer = -3;
constexpr int kStatusUnknownView = -4;
constexpr int kStatusUnknownField = -5;

// A request that cannot be served, with its status.
struct Refusal {
    int status;
};

std::vector<std::string> Split(const std::string& list, char separator) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t found = list.find(separator, start);
        items.push_back(list.substr(start, found - start));
        if (found == std::string::npos)
            return items;
        start = found + 1;
    }
}

std::vector<std::string> SplitList(const std::string& list) {
    return Split(list, ',');
}

// A decimal number of up to 18 digits (with an optional "-"); none for anything else.
std::optional<std::int64_t> Number(const std::string& text) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return std::nullopt;
        value = value * 10 + (text[k] - '0');
    }
    return i ? -value : value;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Runs a fixed text of the server's own with text values bound to ?1, ?2, ...; the first column
// of its first row, none without a row. The values are bound where the caller holds them.
std::optional<std::string> FirstText(ServerConnection& connection, const char* sql,
                                     std::initializer_list<std::string_view> values) {
    const StatementCache::Lease lease(connection.statements(), sql);
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        connection.ThrowSqliteError();
    int index = 0;
    for (const std::string_view value : values)
        sqlite3_bind_text(stmt, ++index, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return ColumnText(stmt, 0);
    if (rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return std::nullopt;
}

// The five texts of a call, with the view and the fields as the catalogue names them.
struct KeyRequest {
    std::string view;
    std::vector<std::string> fields;
    std::vector<std::string> values;
    std::vector<std::int64_t> lengths;
    // The field names and the further start values: what keys of one kind are counted within.
    std::string group;
};

KeyRequest ReadRequest(ServerConnection& connection, const std::vector<SqlValue>& texts) {
    KeyRequest request;
    const std::vector<std::string> names = SplitList(texts[3].AsText());
    request.values = SplitList(texts[0].AsText());
    const std::vector<std::string> lengths = SplitList(texts[4].AsText());
    if (request.values.size() != names.size() || lengths.size() != names.size())
        throw Refusal{kStatusListsDiffer};
    const std::string local =
        connection.personality().LocalObjectName(texts[1].AsText(), connection.catalog());
    const std::optional<std::string> view =
        local.empty() ? std::nullopt : connection.schema_names().Object(local);
    if (!view)
        throw Refusal{kStatusUnknownView};
    request.view = *view;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::optional<std::string> field =
            connection.schema_names().Column(request.view, names[i]);
        if (!field)
            throw Refusal{kStatusUnknownField};
        const std::optional<std::int64_t> length = Number(lengths[i]);
        if (!length)
            throw Refusal{kStatusMalformedSpec};
        request.fields.push_back(*field);
        request.lengths.push_back(*length);
        request.group += (i ? "," : "") + *field;
    }
    request.group += "|";
    for (size_t i = 1; i < request.values.size(); ++i)
        request.group += "," + request.values[i];
    return request;
}

// The probe of InView: whether a row of the view has the values in the request's fields.
std::string ViewProbe(const KeyRequest& request) {
    std::string sql = "SELECT 1 FROM main." + QuotedName(request.view) + " WHERE ";
    for (size_t i = 0; i < request.fields.size(); ++i)
        sql += (i ? " AND " : "") + QuotedName(request.fields[i]) + " = ?" + std::to_string(i + 1);
    return sql + " LIMIT 1";
}

// Whether a row of the view has the key in the first field and the further start values in the
// other fields; probe is ViewProbe(request), made once for all the candidates of a call.
bool InView(ServerConnection& connection, const KeyRequest& request, const std::string& probe,
            const std::string& key) {
    const StatementCache::Lease lease(connection.statements(), probe.c_str());
    sqlite3_stmt* stmt = lease.stmt();
    if (!stmt)
        connection.ThrowSqliteError();
    const bool empty_is_null = connection.personality().empty_text_is_null();
    for (size_t i = 0; i < request.fields.size(); ++i)
        BindValue(stmt, static_cast<int>(i + 1), SqlValue::Text(i == 0 ? key : request.values[i]),
                  empty_is_null);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        connection.ThrowSqliteError();
    return rc == SQLITE_ROW;
}

struct CounterSpec {
    bool zero_fill = false;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t step = 0;
};

// "[0]:offset:length:step" with offset 0 or more, length and step 1 or more.
CounterSpec ReadCounterSpec(const std::string& spec) {
    CounterSpec counter;
    std::string rest = spec;
    if (!rest.empty() && rest[0] == '0') {
        counter.zero_fill = true;
        rest.erase(0, 1);
    }
    if (rest.empty() || rest[0] != ':')
        throw Refusal{kStatusMalformedSpec};
    std::vector<std::int64_t> numbers;
    for (const std::string& part : Split(rest.substr(1), ':')) {
        const std::optional<std::int64_t> number = Number(part);
        if (!number)
            throw Refusal{kStatusMalformedSpec};
        numbers.push_back(*number);
    }
    if (numbers.size() != 3 || numbers[0] < 0 || numbers[1] < 1 || numbers[2] < 1)
        throw Refusal{kStatusMalformedSpec};
    counter.offset = numbers[0];
    counter.length = numbers[1];
    counter.step = numbers[2];
    return counter;
}

// The number of the counter's place, blanks ignored (0 when it holds only blanks).
std::int64_t CounterValue(const std::string& place) {
    std::string digits;
    for (const char c : place) {
        if (c != ' ')
            digits += c;
    }
    if (digits.empty())
        return 0;
    const std::optional<std::int64_t> value = Number(digits);
    if (!value || *value < 0)
        throw Refusal{kStatusMalformedSpec};
    return *value;
}

// The counter written in length characters: leading zeros under zero fill, else leading blanks;
// none when it needs more characters.
std::optional<std::string> CounterText(std::int64_t value, const CounterSpec& spec) {
    const std::string digits = std::to_string(value);
    if (static_cast<std::int64_t>(digits.size()) > spec.length)
        return std::nullopt;
    return std::string(static_cast<size_t>(spec.length) - digits.size(),
                       spec.zero_fill ? '0' : ' ') +
           digits;
}

int CountUp(ServerConnection& connection, const KeyRequest& request, const CounterSpec& spec,
            std::string& key) {
    const std::string& start = request.values[0];
    const size_t offset_bytes = BytesOfCharacters(start, static_cast<size_t>(spec.offset));
    const size_t characters = CharacterCount(start);
    std::string prefix = start.substr(0, offset_bytes);
    if (characters < static_cast<size_t>(spec.offset))
        prefix.append(static_cast<size_t>(spec.offset) - characters, ' ');
    const std::string after = start.substr(offset_bytes);
    const size_t place_bytes = BytesOfCharacters(after, static_cast<size_t>(spec.length));
    const std::string suffix = after.substr(place_bytes);
    std::int64_t counter = CounterValue(after.substr(0, place_bytes));

    // The counter group: the field names and further start values, where the counter stands and
    // the text around it.
    const std::string group =
        request.group + "|" + std::to_string(spec.offset) + ":" + std::to_string(spec.length);
    const std::string outside = prefix + suffix;
    const std::optional<std::string> last =
        FirstText(connection,
                  "SELECT COUNTER_VALUE FROM KEYGEN_ISSUED WHERE VIEW_NAME = ?1 AND KEY_KIND = 'D' "
                  "AND KEY_GROUP = ?2 AND KEY_VALUE = ?3",
                  {request.view, group, outside});
    if (last)
        counter = std::max(counter, Number(*last).value_or(0));
    const std::string probe = ViewProbe(request);
    for (;;) {
        if (counter > std::numeric_limits<std::int64_t>::max() - spec.step)
            return kStatusNoRoom;
        counter += spec.step;
        const std::optional<std::string> place = CounterText(counter, spec);
        if (!place)
            return kStatusNoRoom;
        key = prefix + *place + suffix;
        if (!InView(connection, request, probe, key))
            break;
    }
    FirstText(connection,
              "INSERT INTO KEYGEN_ISSUED (VIEW_NAME, KEY_KIND, KEY_GROUP, KEY_VALUE, "
              "COUNTER_VALUE) VALUES (?1, 'D', ?2, ?3, ?4) ON CONFLICT (VIEW_NAME, KEY_KIND, "
              "KEY_GROUP, KEY_VALUE) DO UPDATE SET COUNTER_VALUE = excluded.COUNTER_VALUE",
              {request.view, group, outside, std::to_string(counter)});
    return 0;
}

bool Issued(ServerConnection& connection, const KeyRequest& request, const std::string& key) {
    return FirstText(connection,
                     "SELECT 1 FROM KEYGEN_ISSUED WHERE VIEW_NAME = ?1 AND KEY_KIND = 'X' "
                     "AND KEY_GROUP = ?2 AND KEY_VALUE = ?3",
                     {request.view, request.group, key})
        .has_value();
}

// The start value when it is free, else the smallest free decimal suffix appended or, when the
// field leaves no room, written over the last characters.
int MakeUnique(ServerConnection& connection, const KeyRequest& request, std::string& key) {
    const std::string& start = request.values[0];
    const std::int64_t room = request.lengths[0];
    const auto characters = static_cast<std::int64_t>(CharacterCount(start));
    key = start;
    const std::string probe = ViewProbe(request);
    for (std::int64_t n = 1;
         InView(connection, request, probe, key) || Issued(connection, request, key); ++n) {
        const std::string suffix = std::to_string(n);
        const auto width = static_cast<std::int64_t>(suffix.size());
        if (room <= 0 || characters + width <= room)
            key = start + suffix;
        else if (width <= room)
            key = start.substr(0, BytesOfCharacters(start, static_cast<size_t>(room - width))) +
                  suffix;
        else
            return kStatusNoRoom;
    }
    FirstText(connection,
              "INSERT INTO KEYGEN_ISSUED (VIEW_NAME, KEY_KIND, KEY_GROUP, KEY_VALUE) "
              "VALUES (?1, 'X', ?2, ?3)",
              {request.view, request.group, key});
    return 0;
}

// The shared frame: reads the request, runs the generation, and answers the status (also as a
// function's return value); the first parameter gets the key, or the first start value as sent.
int RunKeyProcedure(ProcedureCall& call, bool counter) {
    if (call.values.size() < 5)
        throw ServerError(ErrorKind::Other,
                          "The key procedures take five texts; the database declares fewer.");
    int status = 0;
    std::string key;
    const std::string spec = call.values[2].AsText();
    const std::string first = SplitList(call.values[0].AsText())[0];
    try {
        if (!counter && spec != "X" && spec != "x")
            throw Refusal{kStatusUnknownLetter};
        // A malformed counter is refused before the request is looked at.
        const CounterSpec counter_spec = counter ? ReadCounterSpec(spec) : CounterSpec();
        const KeyRequest request = ReadRequest(call.connection, call.values);
        status = counter ? CountUp(call.connection, request, counter_spec, key)
                         : MakeUnique(call.connection, request, key);
    } catch (const Refusal& refusal) {
        status = refusal.status;
    }
    if (status != 0)
        key = first;
    call.values[0] = key.empty() && call.connection.personality().empty_text_is_null()
                         ? SqlValue()
                         : SqlValue::Text(key);
    call.result = SqlValue::Int(status); // where a database declares it a function
    return status;
}

int KeygenVinc(ProcedureCall& call) {
    return RunKeyProcedure(call, true);
}

int CreateKey(ProcedureCall& call) {
    return RunKeyProcedure(call, false);
}

const ProcedureRegistration kKeygenVinc("tlvr_keygen_vinc", KeygenVinc);
const ProcedureRegistration kCreateKey("qel_create_key", CreateKey);

} // namespace

} // namespace platform::dbserver
