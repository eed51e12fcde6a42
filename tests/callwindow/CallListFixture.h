#pragma once

#include "DataModuleFixture.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace qvn {
class CallListPage;
class CallListModel;
} // namespace qvn

namespace qvn::test {

// A journal row as a test writes it; `connected` writes Connect = Zeitpunkt, a null
// `dauerSek` leaves the duration empty, an empty note is NULL.
struct JournalRow {
    JournalRow(const QDateTime& zeitpunkt, const QString& richtung, const QString& callerId,
               const QString& calledId, const QString& name = {}, bool connected = false,
               const QVariant& dauerSek = {}, const QString& notiz = {})
        : zeitpunkt(zeitpunkt)
        , richtung(richtung)
        , callerId(callerId)
        , calledId(calledId)
        , name(name)
        , connected(connected)
        , dauerSek(dauerSek)
        , notiz(notiz) {}
    QDateTime zeitpunkt;
    QString richtung;
    QString callerId;
    QString calledId;
    QString name;
    bool connected;
    QVariant dauerSek;
    QString notiz;
};

// Writes a row straight into the journal; returns its CallID.
int addJournalRow(DataModuleFixture& data, const JournalRow& row);

// Types `text` into the list's filter and waits until the list shows what it found.
bool typeFilter(CallListPage& page, const QString& text);

// The column with this object name in the call list's model.
int columnOf(const CallListModel& model, const QString& objectName);
// Waits until the list's reads of rows and counts have arrived.
bool waitForReads(CallListPage& page);
// Every group expanded and counted.
void readAll(CallListPage& page);
// The group labels of the list, in order.
QStringList groupLabels(const CallListModel& model);
// One column of every call row, in list order (footers left out).
QStringList callColumn(CallListPage& page, const QString& objectName);

} // namespace qvn::test
