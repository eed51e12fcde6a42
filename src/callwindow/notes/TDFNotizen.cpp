/*
 * Loads the note of one journal row into a plain text editor and writes it back on closing if the
 * text differs. The constructor reads the note with storedNote() and keeps a copy in `loaded`;
 * done() calls saveNote(), which compares the editor with that copy. The data module is held by a
 * QPointer, so both the read and the save test it before use.
 */
#include "callwindow/notes/TDFNotizen.h"

#include "base/Prompter.h"
#include "data/TDMDbIsam.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qvn {

namespace {

// The names must match the placeholders in the WHERE clause of storedNote(); all three values
// together pick the row.
QVariantMap keyParams(const CallLogKey& key) {
    return {{QStringLiteral("Zeitpunkt"), key.zeitpunkt},
            {QStringLiteral("CallID"), key.callId},
            {QStringLiteral("Handle"), key.handle}};
}

void notSaved(const QString& why) {
    error(QStringLiteral("Die Gesprächsnotiz konnte nicht gespeichert werden: %1").arg(why));
}

} // namespace

TDFNotizen::TDFNotizen(TDMDbIsam* data, const CallLogKey& key, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , DBMemoNotiz(new QPlainTextEdit(this))
    , PUNotizLoeschen(new QAction(QStringLiteral("&löschen"), this))
    , BtnSchliessen(new QPushButton(QStringLiteral("&Schliessen"), this))
    , data(data)
    , key(key) {
    setObjectName(QStringLiteral("TDFNotizen"));
    setWindowTitle(QStringLiteral("Gesprächsnotiz"));
    resize(420, 260);

    DBMemoNotiz->setObjectName(QStringLiteral("DBMemoNotiz"));
    // the journal may hold markup: it is shown as the text it is, never rendered
    DBMemoNotiz->setPlainText(loaded = storedNote());
    PUNotizLoeschen->setObjectName(QStringLiteral("PUNotizLoeschen"));
    // With this policy the editor's context menu is built from its own actions, so the action
    // added next takes the place of the standard editing menu.
    DBMemoNotiz->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBMemoNotiz->addAction(PUNotizLoeschen);
    // Clearing only empties the editor. The row keeps its note until saveNote() runs on closing.
    connect(PUNotizLoeschen, &QAction::triggered, DBMemoNotiz, &QPlainTextEdit::clear);

    BtnSchliessen->setObjectName(QStringLiteral("BtnSchliessen"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press this one and
    // close the dialog.
    BtnSchliessen->setAutoDefault(false);
    connect(BtnSchliessen, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBMemoNotiz, 1);
    layout->addLayout(buttons);
}

void TDFNotizen::edit(TDMDbIsam* data, const CallLogKey& key, QWidget* parent) {
    TDFNotizen dialog(data, key, parent);
    dialog.exec();
}

// Without a data module or a connection the query is skipped and the editor starts empty.
QString TDFNotizen::storedNote() const {
    QString note;
    if (data && data->isConnected())
        guarded([&] {
            note = data->Database()
                       .scalar(QStringLiteral("SELECT Notiz FROM CallLog\n"
                                              "WHERE Zeitpunkt = :Zeitpunkt AND CallID = :CallID\n"
                                              "AND Handle = :Handle"),
                               keyParams(key))
                       .toString();
        });
    return note;
}

void TDFNotizen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        // move() places the window including its frame, so the frame's rectangle is centred,
        // within the screen area that taskbars leave free.
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    DBMemoNotiz->setFocus();
}

// accept() and reject() both end here, and Esc and the title bar's close button go through
// reject(). Saving comes first, so a failure is reported before the dialog is hidden.
void TDFNotizen::done(int result) {
    saveNote();
    QDialog::done(result);
}

void TDFNotizen::saveNote() {
    const QString note = DBMemoNotiz->toPlainText();
    if (note == loaded)
        return;
    loaded = note; // one attempt per change, whichever way the dialog closes
    // A data module that is gone counts as -2, which gives it the same message as a missing
    // connection.
    const int rows = data ? data->UpdCallLogNotiz(key.zeitpunkt, key.callId, key.handle, note) : -2;
    if (rows == -2)
        notSaved(QStringLiteral("Die Datenbank ist nicht verbunden."));
    else if (rows == 0)
        notSaved(QStringLiteral("Die Verbindung ist nicht mehr in der Anrufliste."));
    // -1: the data module has shown the engine's error
}

} // namespace qvn
