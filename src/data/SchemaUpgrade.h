#pragma once

#include "data/DbConnection.h"

namespace qvn::schema {

struct PreparationResult {
    // ArbeitK, MobilK or PrivatK were added to Kontakte: the contact numbers need translating.
    bool contactKeysAdded = false;
};

// Creates every missing table with its initial rows and brings tables of older layouts up to
// date, table by table in a fixed order. An engine error ends the preparation at once (it
// propagates); tables already handled keep their new layout.
PreparationResult prepareTables(DbConnection& data, DbConnection& programData);

} // namespace qvn::schema
