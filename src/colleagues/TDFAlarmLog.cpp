/*
 * Shows the alarm log as a tree of day, type and log row, with a flat list of the latest sent
 * alarms and their answers below it. The constructor builds the widgets, fills both views through
 * refresh() and opens the newest group a little later. A refresh rebuilds everything from
 * AlarmLog, so groups opened before it are closed again afterwards. Both views rely on the sort
 * order of their queries: the code notices a new day or type by comparing a row with what came
 * before.
 */
#include "colleagues/TDFAlarmLog.h"

#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "colleagues/TFPreview.h"
#include "colleagues/TRFAlarmLog.h"
#include "data/DbConnection.h"
#include "widgets/Controls.h"
#include "widgets/StateDisc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qvn {

namespace {
constexpr int FirstGroupDelayMs = 1500;

// The difference is positive for past days, so a day in the future gets its full date. The caption
// is fixed when the log is read: "Heute" stays on screen past midnight until the next refresh.
QString dayCaption(const QDate& day) {
    const qint64 ago = day.daysTo(QDate::currentDate());
    if (ago == 0)
        return QStringLiteral("Heute");
    if (ago == 1)
        return QStringLiteral("Gestern");
    return QLocale().toString(day, QLocale::LongFormat);
}

// The pattern must match the form in which ColleagueStore reads moments back; text in another form
// gives an invalid QDateTime.
QDateTime stored(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
} // namespace

// A refusal is red whichever way it went; otherwise sent is green and received is blue. Any other
// direction gives a null icon, which readLog replaces by the direction's text.
QIcon directionPicture(const QString& richtung, const QString& event) {
    const bool sent = richtung == QLatin1String("Gesendet");
    if (!sent && richtung != QLatin1String("Empfangen"))
        return {};
    const bool refused = event == QLatin1String("Abgelehnt");
    const QColor colour = refused ? QColor(0xd0, 0x30, 0x30)
                          : sent  ? QColor(0x30, 0xa0, 0x40)
                                  : QColor(0x30, 0x70, 0xd0);
    return QIcon(stateDisc(16, QRectF(1, 1, 14, 14), colour, [sent](QPainter& p) {
        p.setPen(QPen(Qt::white, 2));
        // An arrow out of the disc for sent rows, into it for received ones.
        const QPointF tip = sent ? QPointF(12, 8) : QPointF(4, 8);
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        // The two short strokes run back from the tip: for a sent row from (12, 8) to (9, 5) and
        // (9, 11), for a received one from (4, 8) to (7, 5) and (7, 11).
        const double back = sent ? -3 : 3;
        p.drawLine(tip, tip + QPointF(back, -3));
        p.drawLine(tip, tip + QPointF(back, 3));
    }));
}

TDFAlarmLog::TDFAlarmLog(DbConnection& db, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_db(db) {
    setObjectName(QStringLiteral("DFAlarmLog"));
    setWindowTitle(QStringLiteral("Alarm-Historie"));
    // Closing destroys the window with its child widgets and model, so a pointer kept elsewhere is
    // no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    QueAlarmLog = new QStandardItemModel(this);
    GridAlarmLog = new QTreeView(this);
    GridAlarmLog->setObjectName(QStringLiteral("GridAlarmLog"));
    GridAlarmLog->setModel(QueAlarmLog);
    GridAlarmLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAlarmLog->setAlternatingRowColors(true);
    GridAlarmLog->header()->setSectionResizeMode(QHeaderView::Stretch);

    ListSendStatus = new QTreeWidget(this);
    ListSendStatus->setObjectName(QStringLiteral("ListSendStatus"));
    ListSendStatus->setHeaderLabels({QStringLiteral("Alarm"), QStringLiteral("Gesendet"),
                                     QStringLiteral("Empfänger"), QStringLiteral("Status")});
    ListSendStatus->setRootIsDecorated(false);
    ListSendStatus->header()->setSectionResizeMode(QHeaderView::Stretch);
    ListSendStatus->setMaximumHeight(140);

    ButFirstGroup =
        controls::button(this, "ButFirstGroup", QStringLiteral("Erste Gruppe öffnen ..."));
    ButExpandAll = controls::button(this, "ButExpandAll", QStringLiteral("Gruppen öffnen ..."));
    ButCollapseAll =
        controls::button(this, "ButCollapseAll", QStringLiteral("Gruppen schliessen  ..."));
    ButPreview =
        controls::button(this, "ButPreview", QStringLiteral("Druckvorschau anzeigen / drucken"));
    ButSchliessen = controls::button(this, "ButSchliessen", QStringLiteral("Schliessen"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButFirstGroup, ButExpandAll, ButCollapseAll, ButPreview})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridAlarmLog, 1);
    layout->addWidget(new QLabel(QStringLiteral("Meine gesendeten Alarme:"), this));
    layout->addWidget(ListSendStatus);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(ButFirstGroup, &QPushButton::clicked, this, &TDFAlarmLog::expandFirstGroup);
    connect(ButExpandAll, &QPushButton::clicked, GridAlarmLog, &QTreeView::expandAll);
    connect(ButCollapseAll, &QPushButton::clicked, GridAlarmLog, &QTreeView::collapseAll);
    connect(ButPreview, &QPushButton::clicked, this, &TDFAlarmLog::showPreview);
    connect(ButSchliessen, &QPushButton::clicked, this, &QWidget::close);
    // Needs the model, the views and their settings from above, so it comes after them.
    refresh();
    // With the window as receiver, the call is dropped if the window is destroyed before the delay
    // ends.
    QTimer::singleShot(FirstGroupDelayMs, this, &TDFAlarmLog::expandFirstGroup);
}

// Both reads share one guarded call: if readLog throws, readSendStatus does not run and the lower
// list keeps its former rows.
void TDFAlarmLog::refresh() {
    guarded([this] {
        readLog();
        readSendStatus();
    });
}

void TDFAlarmLog::readLog() {
    // Clearing the model removes the column headings as well, so they are set again on each read.
    QueAlarmLog->clear();
    QueAlarmLog->setHorizontalHeaderLabels(
        {QStringLiteral("Dir"), QStringLiteral("Zeitpunkt"), QStringLiteral("Typ"),
         QStringLiteral("Event"), QStringLiteral("Absender"), QStringLiteral("Empfänger")});
    // Newest first is needed for the grouping below: a day's rows must be adjacent, because a row
    // is compared only with the day opened last.
    QSqlQuery query = m_db.select(
        QStringLiteral("SELECT Zeitpunkt, Typ, Event, Absender, Ziel, Richtung FROM AlarmLog "
                       "ORDER BY Zeitpunkt DESC"));
    QStandardItem* day = nullptr;
    QStandardItem* type = nullptr;
    QDate dayOfGroup;
    while (query.next()) {
        const QDateTime when = stored(query.value(0).toString());
        const QString typ = query.value(1).toString();
        // The test for a missing day covers the first row even if its time cannot be parsed; its
        // null date would equal the initial dayOfGroup and leave no group to append to.
        if (!day || when.date() != dayOfGroup) {
            dayOfGroup = when.date();
            day = new QStandardItem(dayCaption(dayOfGroup));
            QueAlarmLog->appendRow({day});
            type = nullptr;
        }
        // Types group within their day in the order they first appear (newest first).
        type = nullptr;
        // Types may alternate within a day, so the search covers the day's existing groups: for
        // Feuer, Amok, Feuer the third row joins the first group.
        for (int r = 0; r < day->rowCount(); ++r)
            if (day->child(r)->text() == typ)
                type = day->child(r);
        if (!type) {
            type = new QStandardItem(typ);
            day->appendRow({type});
        }
        const QString richtung = query.value(5).toString();
        const QString event = query.value(2).toString();
        auto* dir = new QStandardItem(directionPicture(richtung, event), {});
        if (dir->icon().isNull())
            dir->setText(richtung);
        dir->setToolTip(richtung);
        // The order of the items must follow the heading labels, which differs from the order of
        // the selected fields.
        type->appendRow({dir, new QStandardItem(QLocale().toString(when, QLocale::ShortFormat)),
                         new QStandardItem(typ), new QStandardItem(event),
                         new QStandardItem(query.value(3).toString()),
                         new QStandardItem(query.value(4).toString())});
    }
    GridAlarmLog->setFirstColumnSpanned(0, {}, false);
    // Day and type rows have a single item, so their caption may use the full width; the log rows
    // below them fill all six columns and stay unspanned.
    for (int d = 0; d < QueAlarmLog->rowCount(); ++d) {
        GridAlarmLog->setFirstColumnSpanned(d, {}, true);
        for (int t = 0; t < QueAlarmLog->item(d)->rowCount(); ++t)
            GridAlarmLog->setFirstColumnSpanned(t, QueAlarmLog->item(d)->index(), true);
    }
}

// For the last alarm of each type I raised: every colleague it went to and their answer. One
// raise writes its rows one right after another, so rows less than two seconds apart belong to it.
void TDFAlarmLog::readSendStatus() {
    // Measured between neighbouring rows, not from the first one, so a raise with many recipients
    // may last longer in total. Rows at 10:00:00.002, .001 and .000 belong together; one at
    // 09:59:50.000 is 10000 ms older and ends the raise.
    constexpr qint64 RaiseGapMs = 2000;
    ListSendStatus->clear();
    QSqlQuery sent = m_db.select(
        QStringLiteral("SELECT Typ, Zeitpunkt, Ziel FROM AlarmLog WHERE Richtung = 'Gesendet' "
                       "AND Event = 'Aktiviert' ORDER BY Typ, Zeitpunkt DESC"));
    QString type;
    QDateTime previous;
    bool inLastRaise = false;
    while (sent.next()) {
        const QDateTime when = stored(sent.value(1).toString());
        // The first row of a type is its newest and starts the raise without a gap check, since
        // the previous time still belongs to another type.
        if (sent.value(0).toString() != type) {
            type = sent.value(0).toString();
            inLastRaise = true;
        } else if (inLastRaise && when.msecsTo(previous) >= RaiseGapMs) {
            // Stays false until the type changes, so older raises of this type are skipped even
            // where their own rows lie close together.
            inLastRaise = false;
        }
        previous = when;
        if (!inLastRaise)
            continue;
        const QString target = sent.value(2).toString();
        // The answer is a received row whose sender is this row's recipient. The earliest one at
        // or after the sending counts, so a later second answer changes nothing. The bound time is
        // the stored value itself, not the parsed one.
        const QString answer =
            m_db.scalar(QStringLiteral("SELECT Event FROM AlarmLog WHERE Richtung = 'Empfangen' "
                                       "AND Typ = :Typ AND Absender = :Ziel AND Event IN "
                                       "('Bestätigt', 'Abgelehnt') AND Zeitpunkt >= :Zeitpunkt "
                                       "ORDER BY Zeitpunkt LIMIT 1"),
                        {{QStringLiteral("Typ"), type},
                         {QStringLiteral("Ziel"), target},
                         {QStringLiteral("Zeitpunkt"), sent.value(1)}})
                .toString();
        auto* item = new QTreeWidgetItem(
            {type, QLocale().toString(when, QLocale::ShortFormat), target,
             answer.isEmpty() ? QStringLiteral("gesendet, noch keine Antwort") : answer});
        // A missing answer gets the same blue picture as a confirmation; the text beside it tells
        // them apart.
        item->setIcon(3, directionPicture(QStringLiteral("Empfangen"), answer));
        ListSendStatus->addTopLevelItem(item);
    }
}

// Opens the newest day and, inside it, the type of the newest row. The timer may call this on an
// empty log, hence the check.
void TDFAlarmLog::expandFirstGroup() {
    if (QueAlarmLog->rowCount() == 0)
        return;
    const QModelIndex first = QueAlarmLog->index(0, 0);
    GridAlarmLog->expand(first);
    if (QueAlarmLog->rowCount(first) > 0)
        GridAlarmLog->expand(QueAlarmLog->index(0, 0, first));
}

void TDFAlarmLog::showPreview() {
    // Optional, so that the report can be built inside the guarded call and still outlive the
    // block. The block ends the wait cursor before the modal preview opens.
    std::optional<TRFAlarmLog> report;
    {
        WaitCursor busy;
        if (!guarded([&] { report.emplace(m_db); }))
            return;
    }
    TFPreview preview(std::move(*report), this);
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

} // namespace qvn
