/*
 * Builds the call-control actions of a link from one table that holds name, image number and the
 * texts per device kind. The kind selects the text column, while name and image are the same for
 * all kinds. The action's object name is the key by which DeviceLink::action finds it later, and
 * linkActionImage searches the same table by that name.
 */
#include "links/LinkActions.h"

#include <QAction>
#include <QObject>

namespace qvn {

namespace {
struct ActionText {
    const char* name;
    int image;
    // Caption and hint for TAPI, STAP and SIP.
    const char* captions[3];
    const char* hints[3];
};

// The row order is also the order of the created list. Each row needs three captions and three
// hints, since a missing one would be a null pointer.
const ActionText actionTexts[] = {
    {"CallAction",
     10,
     {"Abheben", "Abheben", "Abheben"},
     {"Rufen/Annehmen", "Verbindung aufbauen", "Rufen/Auflegen"}},
    {"HangUpAction",
     11,
     {"Auflegen", "Auflegen", "Auflegen"},
     {"Verbindung trennen", "Verbindung tennen", "Verbindung trennen"}},
    {"HoldAction", 12, {"Halten", "Halten", "Halten"}, {"Halten", "Halten", "Halten"}},
    {"TransferAction",
     6,
     {"Verbinden", "Verbinden", "Verbinden"},
     {"Verbinden", "Verbinden", "Verbinden"}},
    {"CallForwardAction",
     15,
     {"Rufumltg.", "Rufumltg.", "Rufumltg."},
     {"Rufumleitung", "Rufumleitung", "Rufumleitung"}},
    {"ConferenceAction",
     2,
     {"Konferenz", "Konferenz", "Konferenz"},
     {"Konferenz", "Konferenz", "Konferenz"}},
    {"RecordAction",
     8,
     {"Aufzeichnen", "Aufzeichnen", "Aufzeichnen"},
     {"Aufzeichnen", "Aufzeichnen", "Aufzeichnen"}},
    {"KeypadAction",
     14,
     {"Tatstatur", "Tastatur", "Tastatur"},
     {"Tastatur", "Tastenfeld", "Tastenfeld anzeigen"}},
    {"PickupAction",
     5,
     {"Holen", "Holen", "Holen"},
     {"Ruf heranholen", "Ruf heranholen", "Ruf heranholen"}},
};
} // namespace

QString linkKindControlName(LinkKind kind) {
    // Handled first because the rule below would turn "uaCSTA" into "uacsta".
    if (kind == LinkKind::Desk)
        return QStringLiteral("UaCsta");
    const QString name = linkKindName(kind);
    // "TAPI" becomes "T" plus "api", giving "Tapi". front() needs a non-empty name, so a new kind
    // must have its text in linkKindName.
    return name.front() + name.mid(1).toLower();
}

QString linkKindName(LinkKind kind) {
    switch (kind) {
    case LinkKind::Tapi:
        return QStringLiteral("TAPI");
    case LinkKind::Stap:
        return QStringLiteral("STAP");
    case LinkKind::Sip:
        return QStringLiteral("SIP");
    case LinkKind::Desk:
        return QStringLiteral("uaCSTA");
    }
    return {};
}

int linkActionImage(const QString& name) {
    for (const ActionText& text : actionTexts) {
        if (name == QLatin1String(text.name))
            return text.image;
    }
    // An unknown name gives -1, which no row uses as its image.
    return -1;
}

QList<QAction*> createLinkActions(QObject* owner, LinkKind kind) {
    // The desk phone is a CTI device like a TAPI line and has its texts.
    const int column = static_cast<int>(kind == LinkKind::Desk ? LinkKind::Tapi : kind);
    QList<QAction*> actions;
    for (const ActionText& text : actionTexts) {
        auto* action = new QAction(QString::fromUtf8(text.captions[column]), owner);
        action->setObjectName(QString::fromLatin1(text.name));
        action->setToolTip(QString::fromUtf8(text.hints[column]));
        action->setStatusTip(action->toolTip());
        action->setProperty("ImageIndex", text.image);
        // Each action starts disabled and stays so until the link enables it, so nothing can be
        // triggered before its state is known.
        action->setEnabled(false);
        // the hold button stays pressed while the call is held
        action->setCheckable(qstrcmp(text.name, "HoldAction") == 0);
        actions << action;
    }
    return actions;
}

} // namespace qvn
