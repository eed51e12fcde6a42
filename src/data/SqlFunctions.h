#pragma once

struct sqlite3;

namespace qvn {

// Registers the functions every connection of the program needs: UPPER and LOWER that know
// umlauts (the built-in ones only map ASCII) and REVERSE_TEXT, which the index on the reversed
// contact numbers is built on. Returns an SQLite result code.
int registerSqlFunctions(sqlite3* db);

} // namespace qvn
