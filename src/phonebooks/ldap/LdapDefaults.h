#pragma once

#include <QString>

namespace qvn::ldapdefaults {

// "Lade Default 'Mitel MiVoice 400'": post-processing that removes the leading "0-" the
// telephone system's directory puts before external numbers, for the hits of this connection.
// The name is a quoted SQL text, so a quote in it cannot end the literal.
QString mitelMiVoice400(const QString& connectionName);

} // namespace qvn::ldapdefaults
