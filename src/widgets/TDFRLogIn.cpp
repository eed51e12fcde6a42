/*
 * Builds the log-in dialog in code and returns what was typed as an optional pair. askForLogIn
 * runs it modally: OK passes through BtnOKClick, which accepts only when name and password are
 * both filled, while Abbrechen rejects at once. The three line edits hold all the input, and
 * userName() and password() read straight from them, so they must be called while the dialog still
 * exists.
 */
#include "widgets/TDFRLogIn.h"

#include "base/Prompter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qvn {

namespace {

const QString LoginCaption = QStringLiteral("Login");

// The parent deletes the edit; the object name lets findChild and style sheets reach it.
QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

TDFRLogIn::TDFRLogIn(QWidget* parent)
    : QDialog(parent)
    , EdiName(lineEdit("EdiName", this))
    , EdiPasswort1(lineEdit("EdiPasswort1", this))
    , EdiPasswort2(lineEdit("EdiPasswort2", this)) {
    setObjectName(QStringLiteral("TDFRLogIn"));
    setWindowTitle(QStringLiteral("LogIn Client/Server"));
    EdiPasswort1->setEchoMode(QLineEdit::Password);
    EdiPasswort2->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Benutzername eingeben:"), EdiName);
    form->addRow(QStringLiteral("Passwort eingeben:"), EdiPasswort1);
    form->addRow(QStringLiteral("Passwort bestätigen:"), EdiPasswort2);
    // Hiding the row takes the label along with the field; this works only once the row is in the
    // form.
    form->setRowVisible(EdiPasswort2, false);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnAbbrechen"));
    // OK goes to the check, not to accept(): the button box's own accepted signal is left
    // unconnected, so an incomplete entry keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, &TDFRLogIn::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    EdiName->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size must be settled before centring. With the screen centre at (960, 540) and a
        // dialog of 300 x 140, rect().center() is (149, 69) and the dialog moves to (811, 471).
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

QString TDFRLogIn::userName() const {
    return EdiName->text();
}

QString TDFRLogIn::password() const {
    return EdiPasswort1->text();
}

bool TDFRLogIn::eventFilter(QObject* watched, QEvent* event) {
    // F3 in the user name field fills in the administrator
    if (watched == EdiName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        EdiName->setText(QStringLiteral("Admin"));
        EdiPasswort1->setFocus();
        // True swallows the key, so neither the edit nor the dialog sees this F3.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The name is checked first, so with both fields empty one message appears and the focus goes to
// the name.
void TDFRLogIn::BtnOKClick() {
    if (EdiName->text().isEmpty()) {
        prompter().message(LoginCaption,
                           QStringLiteral("Bitte geben Sie Benutzernamen und Passwort ein!"));
        EdiName->setFocus();
        return;
    }
    if (EdiPasswort1->text().isEmpty()) {
        prompter().message(LoginCaption, QStringLiteral("Bitte Passwort eingeben!"));
        EdiPasswort1->setFocus();
        return;
    }
    accept();
}

std::optional<TDFRLogIn::Credentials> TDFRLogIn::askForLogIn(QWidget* parent) {
    TDFRLogIn dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        info(QStringLiteral("Anmeldung verworfen!"));
        return std::nullopt;
    }
    // The texts are copied into the result before the local dialog is destroyed.
    return Credentials{dialog.userName(), dialog.password()};
}

} // namespace qvn
