#include "phonebooks/PhonebookLogging.h"

Q_LOGGING_CATEGORY(lcLdap, "qvn.phonebooks.ldap", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDbs, "qvn.phonebooks.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCardDav, "qvn.phonebooks.carddav", QtInfoMsg)
