#pragma once

#include <QLoggingCategory>

// Where the phonebook connectors say why a connection or a search failed or timed out, for
// whoever looks into a problem: warnings, off unless switched on
// (QT_LOGGING_RULES="qvn.phonebooks.*=true"); what users see does not depend on them.
Q_DECLARE_LOGGING_CATEGORY(lcLdap)
Q_DECLARE_LOGGING_CATEGORY(lcDbs)
Q_DECLARE_LOGGING_CATEGORY(lcCardDav)
