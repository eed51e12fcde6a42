#include "callwindow/speeddial/TDFZielKfg.h"

#include "base/Prompter.h"
#include "data/SpeedDialTable.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

TDFZielKfg::TDFZielKfg(DbConnection& db, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_db(db) {
    setObjectName(QStringLiteral("DFZielKfg"));
    setWindowTitle(QStringLiteral("Zieltasten bearbeiten"));
    // Closing destroys the dialog, and text not yet posted goes with it. TDFZielUse relies on the
    // destroyed signal to leave its editing mode.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(
        QStringLiteral("Selektieren Sie die gewünschte Zieltaste und definieren hier Rufnummer "
                       "oder Kennziffer. Ohne Beschriftung wird die definierte Rufnummer / "
                       "Kenziffer angezeigt. "),
        this);
    help->setWordWrap(true);
    layout->addWidget(help);
    auto* form = new QFormLayout;
    DBEdiZiel = controls::edit(this, "DBEdiZiel");
    DBEdiZiel->setMaxLength(32);
    DBEdiBeschriftung = controls::edit(this, "DBEdiBeschriftung");
    DBEdiBeschriftung->setMaxLength(32);
    ButPreview = controls::button(this, "ButPreview", QString());
    ButPreview->setFixedWidth(106);
    form->addRow(QStringLiteral("Rufnummer/Kennziffer(n):"), DBEdiZiel);
    form->addRow(QStringLiteral("Beschriftung:"), DBEdiBeschriftung);
    form->addRow(QStringLiteral("Vorschau:"), ButPreview);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    ActPost = new QAction(QStringLiteral("Übernehmen"), this);
    ActPost->setObjectName(QStringLiteral("ActPost"));
    ButPost = controls::button(this, "ButPost", ActPost->text());
    ButClose = controls::button(this, "ButClose", QStringLiteral("Schliessen"));
    buttons->addStretch();
    buttons->addWidget(ButPost);
    buttons->addWidget(ButClose);
    layout->addLayout(buttons);

    connect(DBEdiZiel, &QLineEdit::textChanged, this, &TDFZielKfg::edited);
    connect(DBEdiBeschriftung, &QLineEdit::textChanged, this, &TDFZielKfg::edited);
    connect(ActPost, &QAction::triggered, this, [this] { guarded([this] { post(); }); });
    connect(ActPost, &QAction::changed, this,
            [this] { ButPost->setEnabled(ActPost->isEnabled()); });
    connect(ButPost, &QPushButton::clicked, ActPost, &QAction::trigger);
    connect(ButClose, &QPushButton::clicked, this, &QWidget::close);
    ActPost->setEnabled(false);
    ButPost->setEnabled(false);
}

bool TDFZielKfg::locateKey() {
    const int id = Tag >= 0 ? Tag : speeddial::firstFreeKey(m_db);
    if (id < 0) {
        prompter().message(QStringLiteral("Information"),
                           QStringLiteral("Keine freie Taste mehr verfügbar!"), Buttons::Ok,
                           Icon::Warning);
        return false;
    }
    load(id);
    return true;
}

void TDFZielKfg::load(int id) {
    const SpeedDialKey key = speeddial::loadKey(m_db, id);
    m_id = key.id;
    m_ziel = key.ziel;
    m_beschriftung = key.beschriftung;
    // The first setText() fires edited() while the label field still holds the previous key's
    // text. m_loading keeps that mixture from enabling ActPost. The closing edited() call settles
    // the state even if neither text changed and no signal came.
    m_loading = true;
    DBEdiZiel->setText(m_ziel);
    DBEdiBeschriftung->setText(m_beschriftung);
    m_loading = false;
    edited();
}

void TDFZielKfg::moveToKey(int id) {
    // If post() throws, load() is not reached, so the dialog stays on the old key with the typed
    // text.
    if (isEditing())
        post();
    load(id);
}

// Only the fields change, not m_ziel and m_beschriftung, so the values count as a pending change
// that post() still has to save. An empty label becomes the number itself.
void TDFZielKfg::prefill(const QString& ziel, const QString& beschriftung) {
    DBEdiZiel->setText(ziel);
    DBEdiBeschriftung->setText(beschriftung.isEmpty() ? ziel : beschriftung);
}

bool TDFZielKfg::isEditing() const {
    return m_id >= 0 &&
           (DBEdiZiel->text() != m_ziel || DBEdiBeschriftung->text() != m_beschriftung);
}

// The preview shows the key's caption-to-be: the label, else the destination.
void TDFZielKfg::edited() {
    const QString label = DBEdiBeschriftung->text();
    ButPreview->setText(label.isEmpty() ? DBEdiZiel->text() : label);
    ActPost->setEnabled(!m_loading && isEditing());
}

void TDFZielKfg::post() {
    if (!isEditing())
        return;
    // The destination is trimmed, the label keeps its blanks. Loading the row again puts the
    // trimmed text into the field, and keySaved comes last so that a receiver reading the table
    // finds the new values.
    speeddial::writeKey(m_db, m_id, DBEdiZiel->text().trimmed(), DBEdiBeschriftung->text());
    m_ziel = DBEdiZiel->text().trimmed();
    m_beschriftung = DBEdiBeschriftung->text();
    load(m_id);
    Q_EMIT keySaved(m_id);
}

} // namespace qvn
