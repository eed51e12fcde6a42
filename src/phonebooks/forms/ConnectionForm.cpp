#include "phonebooks/forms/ConnectionForm.h"

#include "base/Prompter.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/forms/ToolButton.h"
#include "widgets/Controls.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

ConnectionForm::ConnectionForm(DbConnection& programData, const QString& table,
                               ConnectionSecrets* secrets, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_rows(new ConnectionRows(programData, table, secrets, this))
    , m_toolbar(new QHBoxLayout) {
    setWindowTitle(caption);
    QHBoxLayout* toolbar = m_toolbar;
    const auto nav = [&](const char* name, const QString& text, const QString& hint,
                         std::function<void()> action) {
        QToolButton* b = toolButton(this, name, text, hint);
        connect(b, &QToolButton::clicked, this, [this, action] { navigate(action); });
        toolbar->addWidget(b);
    };
    nav("NavFirst", QStringLiteral("|<"), QStringLiteral("Erster Datensatz"),
        [this] { m_rows->moveTo(m_rows->count() > 0 ? 0 : -1); });
    nav("NavPrior", QStringLiteral("<"), QStringLiteral("Vorheriger Datensatz"),
        [this] { m_rows->moveTo(qMax(0, m_rows->current() - 1)); });
    nav("NavNext", QStringLiteral(">"), QStringLiteral("Nächster Datensatz"),
        [this] { m_rows->moveTo(qMin(m_rows->count() - 1, m_rows->current() + 1)); });
    nav("NavLast", QStringLiteral(">|"), QStringLiteral("Letzter Datensatz"),
        [this] { m_rows->moveTo(m_rows->count() - 1); });
    nav("NavInsert", QStringLiteral("+"), QStringLiteral("Datensatz einfügen"),
        [this] { m_rows->insert(); });
    confirmRemove = [](const QSqlRecord&) {
        return confirm(QStringLiteral("Datensatz löschen?"));
    };
    nav("NavDelete", QStringLiteral("-"), QStringLiteral("Datensatz löschen"), [this] {
        if (m_rows->current() < 0 || !confirmRemove(m_rows->record()))
            return;
        m_rows->remove();
        if (afterRemove)
            afterRemove();
    });
    nav("NavPost", QStringLiteral("✓"), QStringLiteral("Speichern"), [this] { m_rows->post(); });
    nav("NavCancel", QStringLiteral("✗"), QStringLiteral("Abbrechen"),
        [this] { m_rows->cancel(); });
    toolbar->addSpacing(12);
    toolbar->addWidget(controls::label(this, QStringLiteral("Connection Name:")));
    DBEdiConnection = controls::edit(this, "DBEdiConnection");
    m_rows->bind(QStringLiteral("ConnectionName"), DBEdiConnection);
    toolbar->addWidget(DBEdiConnection, 1);

    PC = new QTabWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    ButPruefen = controls::button(this, "ButPruefen", QStringLiteral("Prüfen"));
    ButOK = controls::button(this, "ButOK", QStringLiteral("OK"));
    ButAbbrechen = controls::button(this, "ButAbbrechen", QStringLiteral("Abbrechen"));
    connect(ButPruefen, &QPushButton::clicked, this,
            [this] { guarded([this] { openCheckWindow(); }); });
    connect(ButOK, &QPushButton::clicked, this, [this] {
        if (guarded([this] {
                if (m_rows->isEditing())
                    m_rows->post();
            }))
            close();
    });
    connect(ButAbbrechen, &QPushButton::clicked, this, [this] {
        guarded([this] { m_rows->cancel(); });
        close();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ButPruefen);
    bottom->addStretch();
    bottom->addWidget(ButOK);
    bottom->addWidget(ButAbbrechen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(PC, 1);
    layout->addLayout(bottom);
}

bool ConnectionForm::openTable() {
    try {
        m_rows->select();
        m_tableRead = true;
        return true;
    } catch (const std::exception&) {
        m_tableRead = false;
        error(QStringLiteral("Datei %1.dat konnte nicht geöffnet werden!").arg(m_rows->table()));
        return false;
    }
}

bool ConnectionForm::isTableOpen() const {
    return m_tableRead && m_rows->model()->database().isOpen();
}

void ConnectionForm::navigate(const std::function<void()>& action) {
    if (mayNavigate())
        guarded(action);
}

void ConnectionForm::closeEvent(QCloseEvent* event) {
    // a row made by "+" and never saved would stay behind empty and without a name
    if (m_rows->isInserting())
        guarded([this] { m_rows->cancel(); });
    closeCheckWindow();
    QDialog::closeEvent(event);
}

void ConnectionForm::addToToolbar(QWidget* control, const QString& label) {
    m_toolbar->addSpacing(12);
    if (!label.isEmpty())
        m_toolbar->addWidget(controls::label(this, label));
    m_toolbar->addWidget(control);
}

// frameGeometry includes the window frame, and right() is the last column inside it: a form at x
// 100 that is 600 wide ends at 699, so the window goes to 700.
void ConnectionForm::placeBeside(QWidget* window) const {
    window->move(frameGeometry().right() + 1, frameGeometry().top());
}

} // namespace qvn
