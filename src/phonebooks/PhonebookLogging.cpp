#include "phonebooks/PhonebookLogging.h"

// Off unless switched on: `quorvin --search` prints its own lines on the same stream.
Q_LOGGING_CATEGORY(lcLdap, "qvn.phonebooks.ldap", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcDbs, "qvn.phonebooks.db", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcCardDav, "qvn.phonebooks.carddav", QtCriticalMsg)
