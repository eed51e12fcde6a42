/*
 * Shows one alarm until the user answers it. The constructor writes type, sender and text into
 * labels, and closeEvent() reads type and sender back from them for the answered signal, so these
 * two labels are data as well as display. m_rejected starts as true and only the button clears it,
 * so whatever else closes the window, a close() from code included, answers with a refusal.
 * refresh() reuses the window for a repeat and changes just state and time.
 */
#include "colleagues/TDFAlarme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvn {

namespace {
QString now() {
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// Feuer and Amok, like unknown types, get the critical picture.
QStyle::StandardPixmap pictureOf(const QString& type) {
    if (type == QLatin1String("Hilfe"))
        return QStyle::SP_MessageBoxQuestion;
    if (type == QLatin1String("Polizei"))
        return QStyle::SP_MessageBoxWarning;
    return QStyle::SP_MessageBoxCritical;
}
} // namespace

// Types are matched exactly; an unknown one gets the application's normal window colour.
QColor TDFAlarme::colourOf(const QString& type) {
    if (type == QLatin1String("Hilfe"))
        return Qt::yellow;
    if (type == QLatin1String("Feuer"))
        return Qt::red;
    if (type == QLatin1String("Polizei"))
        return QColor(0xa6, 0xca, 0xf0); // sky blue
    if (type == QLatin1String("Amok"))
        return Qt::magenta; // fuchsia
    return QApplication::palette().window().color();
}

TDFAlarme::TDFAlarme(const QString& sender, const QString& text, const QString& event,
                     const QString& type, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Achtung! ") + type + QStringLiteral(" - Alarm"));
    auto* pages = new QTabWidget(this);
    auto* panel = new QWidget;
    pages->addTab(panel, QStringLiteral("Aktiv"));
    // Without this the panel would not fill itself with the Window colour set below.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colourOf(type));
    // The alarm colours do not follow the desktop style, so the text colour is fixed as well;
    // light text from a dark style would be hard to read on yellow.
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);

    const auto named = [panel](const char* name, const QString& text) {
        auto* label = new QLabel(text, panel);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        return label;
    };
    LabAlarmTyp = named("LabAlarmTyp", type);
    QFont large = LabAlarmTyp->font();
    large.setPointSize(28);
    large.setBold(true);
    LabAlarmTyp->setFont(large);
    LabAlarmZeit = named("LabAlarmZeit", now());
    LabAlarmStatus = named("LabAlarmStatus", event);
    LabManagerText = named("LabManagerText", sender);
    LabAlarmText = named("LabAlarmText", text);
    QFont bold = LabAlarmText->font();
    bold.setPointSize(14);
    bold.setBold(true);
    LabAlarmText->setFont(bold);
    ImageAlarmTyp = named("ImageAlarmTyp", {});
    ImageAlarmTyp->setPixmap(style()->standardIcon(pictureOf(type)).pixmap(64, 64));
    ImageAlarm = named("ImageAlarm", {});
    ImageAlarm->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    ButConfirm = new QPushButton(QStringLiteral("Bestätigen"), panel);
    ButConfirm->setObjectName(QStringLiteral("ButConfirm"));
    // With the focus from showEvent(), the default flag makes Enter press the button as well as
    // Space.
    ButConfirm->setDefault(true);

    auto* grid = new QGridLayout(panel);
    grid->addWidget(ImageAlarmTyp, 0, 0, 2, 1);
    grid->addWidget(LabAlarmTyp, 0, 1);
    grid->addWidget(ImageAlarm, 0, 2);
    grid->addWidget(LabAlarmZeit, 1, 1);
    grid->addWidget(LabAlarmStatus, 1, 2);
    grid->addWidget(LabManagerText, 2, 0, 1, 3);
    grid->addWidget(LabAlarmText, 3, 0, 1, 3);
    grid->addWidget(ButConfirm, 4, 2);
    grid->setRowStretch(3, 1);
    (new QVBoxLayout(this))->addWidget(pages);
    resize(520, 300);

    connect(ButConfirm, &QPushButton::clicked, this, [this] {
        // Must come first: close() runs closeEvent() at once, and that reads the flag.
        m_rejected = false;
        close();
    });
}

void TDFAlarme::refresh(const QString& event) {
    show();
    raise();
    LabAlarmStatus->setText(event);
    LabAlarmZeit->setText(now());
}

void TDFAlarme::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ButConfirm->setFocus();
}

// A plain QWidget, unlike a QDialog, does not close on Escape by itself.
void TDFAlarme::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TDFAlarme::closeEvent(QCloseEvent* event) {
    // The labels can still be read here: WA_DeleteOnClose deletes the window only after the close
    // is accepted.
    Q_EMIT answered(LabAlarmTyp->text(),
                    m_rejected ? QStringLiteral("Abgelehnt") : QStringLiteral("Bestätigt"),
                    LabManagerText->text());
    event->accept();
}

} // namespace qvn
