#include "data/SqlFunctions.h"

#include "base/AllgProz.h"
#include "data/SqlText.h"

#include <QString>
#include <algorithm>
#include <sqlite3.h>

namespace qvn {

namespace {

using TextMap = QString (*)(const QString&);

// Applies a text mapping to the argument; NULL stays NULL.
template <TextMap map> void mapText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray out = map(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

QString upper(const QString& s) {
    return s.toUpper();
}
QString lower(const QString& s) {
    return s.toLower();
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Case mapping; pure ASCII text (numbers, most names) is mapped byte by byte, which the call
// list's filter on a large journal depends on.
template <TextMap map, char (*ascii)(char)>
void mapCase(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (!std::all_of(text, text + size, [](char c) { return (c & 0x80) == 0; })) {
        mapText<map>(ctx, argc, argv);
        return;
    }
    auto* out = static_cast<char*>(sqlite3_malloc(size + 1));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    std::transform(text, text + size, out, ascii);
    sqlite3_result_text(ctx, out, size, sqlite3_free);
}

// The storage form of a number with the dialing settings in force; an empty form is NULL, as
// the save rule stores it.
void normalizeNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray out =
        allgProz().NormalizeNumber(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    if (out.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

int registerSqlFunctions(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
        const char* name;
        void (*impl)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn functions[] = {{"UPPER", mapCase<upper, asciiUpper>},
                            {"LOWER", mapCase<lower, asciiLower>}};
    for (const Fn& f : functions) {
        const int rc = sqlite3_create_function_v2(db, f.name, 1, flags, nullptr, f.impl, nullptr,
                                                  nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    // follows the settings, so it is neither deterministic nor allowed in a trigger or index
    return sqlite3_create_function_v2(db, "NORMALIZENUMBER", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                      nullptr, normalizeNumber, nullptr, nullptr, nullptr);
}

} // namespace qvn
