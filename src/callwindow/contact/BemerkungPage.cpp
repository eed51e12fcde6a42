/*
 * Lets the user edit one contact's remark, with save and cancel buttons that show only while the
 * memo has the focus. `loaded` holds the text last loaded or posted, and the page counts as
 * modified while the memo differs from it. Saving is left to the receiver of postRequested(), with
 * markPosted() making the current text the new reference.
 */
#include "callwindow/contact/BemerkungPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

namespace {

// Without a stored contact there is nothing to keep a remark with: the memo says so instead of
// taking typing it would drop.
const QString NoContactHint =
    QStringLiteral("Kein gespeicherter Kontakt: Eine Bemerkung lässt sich nur zu einem Kontakt "
                   "hinterlegen. Eine Notiz zum Anruf nimmt die Anrufliste auf "
                   "(\"Gesprächsnotiz hinterlegen\").");

// Navigator buttons never take the focus: a click must not hide the navigator it is on.
QToolButton* navButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                       const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    return b;
}

} // namespace

BemerkungPage::BemerkungPage(QWidget* parent)
    : QWidget(parent)
    , DBMemoKontakt(new QPlainTextEdit(this))
    , DBNavKontakt(new QWidget(this)) {
    setObjectName(QStringLiteral("TSKontaktBemerkung"));
    setToolTip(QStringLiteral("Gesprächsnotiz zu Verbindung"));
    DBMemoKontakt->setObjectName(QStringLiteral("DBMemoKontakt"));
    // The page learns of the memo's focus changes this way, without a subclass of the editor.
    DBMemoKontakt->installEventFilter(this);
    DBNavKontakt->setObjectName(QStringLiteral("DBNavKontakt"));
    NavPost = navButton(DBNavKontakt, "NavPost", QStyle::SP_DialogApplyButton,
                        QStringLiteral("Daten speichern"));
    NavCancel = navButton(DBNavKontakt, "NavCancel", QStyle::SP_DialogCancelButton,
                          QStringLiteral("Bearbeitung abbrechen"));
    auto* nav = new QVBoxLayout(DBNavKontakt);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->addWidget(NavPost);
    nav->addWidget(NavCancel);
    nav->addStretch();
    DBNavKontakt->hide();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DBMemoKontakt, 1);
    layout->addWidget(DBNavKontakt);

    connect(NavPost, &QToolButton::clicked, this, &BemerkungPage::postRequested);
    connect(NavCancel, &QToolButton::clicked, this, &BemerkungPage::cancelEdit);
    connect(DBMemoKontakt, &QPlainTextEdit::textChanged, this, &BemerkungPage::updateNavigator);
    // Comes last because it changes the memo and reaches updateNavigator(), which uses both
    // buttons.
    clear();
}

void BemerkungPage::load(const QString& bemerkung) {
    // Set before the memo's text: setPlainText() emits textChanged, and updateNavigator() then
    // compares with `loaded`.
    loaded = bemerkung;
    DBMemoKontakt->setPlainText(bemerkung);
    DBMemoKontakt->setReadOnly(false);
    DBMemoKontakt->setPlaceholderText(QString());
    // Called again because leaving read-only mode can change isModified() without a textChanged
    // signal.
    updateNavigator();
}

void BemerkungPage::clear() {
    load(QString());
    // Has to follow load(), which makes the memo writable.
    DBMemoKontakt->setReadOnly(true);
    DBMemoKontakt->setPlaceholderText(NoContactHint);
}

bool BemerkungPage::isModified() const {
    // Compares the texts themselves, so typing something and deleting it again leaves the page
    // unmodified. A read-only memo never counts as modified.
    return !DBMemoKontakt->isReadOnly() && text() != loaded;
}

QString BemerkungPage::text() const {
    return DBMemoKontakt->toPlainText();
}

void BemerkungPage::markPosted() {
    // From here on cancelEdit() returns to this text, not to the one first loaded.
    loaded = text();
    updateNavigator();
}

void BemerkungPage::cancelEdit() {
    // The textChanged signal this causes disables both buttons again.
    DBMemoKontakt->setPlainText(loaded);
}

void BemerkungPage::updateNavigator() {
    NavPost->setEnabled(isModified());
    NavCancel->setEnabled(isModified());
}

bool BemerkungPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBMemoKontakt) {
        if (event->type() == QEvent::FocusIn)
            DBNavKontakt->show();
        else if (event->type() == QEvent::FocusOut)
            DBNavKontakt->hide();
    }
    // The event is only observed here; it is passed on so that the memo still handles its own
    // focus change.
    return QWidget::eventFilter(watched, event);
}

} // namespace qvn
