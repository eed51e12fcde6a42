#pragma once

#include <QString>

namespace qvn {

// True when a PostgreSQL server at host:port answers within `timeoutMs`: it accepts the
// connection and answers the request for TLS (either way), which every server does at once.
// A server that accepts and stays silent fails here, before the driver's own wait (two
// seconds at least) begins. Blocks its thread: for the workers of the phonebook exchanges.
bool postgresAnswers(const QString& host, int port, int timeoutMs);

} // namespace qvn
