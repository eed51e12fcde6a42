#pragma once

struct sqlite3;

namespace qvn {

// Registers the functions every connection of the program needs: UPPER and LOWER that know
// umlauts (the built-in ones only map ASCII). Indexes and triggers use only SQLite's own
// functions, so the stock sqlite3 tool can check and write the databases. NORMALIZENUMBER(x)
// gives the storage form of a number for statements (never for triggers or indexes). Returns
// an SQLite result code.
int registerSqlFunctions(sqlite3* db);

} // namespace qvn
