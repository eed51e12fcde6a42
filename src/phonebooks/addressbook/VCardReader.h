#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

// One property of a vCard: its name in upper case without group, the values of its TYPE
// parameter in upper case, and its value decoded (quoted-printable and charset of version 2.1
// undone) but with the text escapes of versions 3.0 and 4.0 still in place.
struct VCardProperty {
    QString name;
    QStringList types;
    QString rawValue;

    // The value as text, escapes undone ("\," "\;" "\n" "\\").
    QString text() const;
    // The components of a structured value (N, ORG), split at unescaped ";", each as text.
    QStringList components() const;
};

struct VCard {
    QList<VCardProperty> properties;

    // The first property of this name, or nullptr.
    const VCardProperty* first(const QString& name) const;
};

// Reads every vCard (versions 2.1, 3.0 and 4.0) of a file or server answer: folded lines
// joined, quoted-printable soft breaks followed, CHARSET parameters honoured (UTF-8 otherwise,
// Latin-1 for 2.1 text that is no UTF-8). Lines outside BEGIN/END:VCARD are skipped.
QList<VCard> readVCards(const QByteArray& data);

} // namespace qvn
