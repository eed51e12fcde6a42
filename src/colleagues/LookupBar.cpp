/*
 * Paints a column of letters beside a list and jumps to the first entry under the letter clicked.
 * letterOf() assigns each caption to a letter, and firstRowOf() searches the list with it for
 * painting and jumping alike, so a letter shown as active has a row to go to. Nothing is cached: a
 * model change only requests a repaint, which reads the list afresh. The list is held by reference
 * and has to outlive the bar's use of it.
 */
#include "colleagues/LookupBar.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

namespace qvn {

namespace {
constexpr int BarWidth = 18;
const QChar Other = QLatin1Char('#');
} // namespace

LookupBar::LookupBar(QListWidget& list, QWidget* parent)
    : QWidget(parent)
    , m_list(list) {
    setObjectName(QStringLiteral("LookupBar"));
    setToolTip(QStringLiteral("Zum ersten Kollegen mit diesem Anfangsbuchstaben"));
    QAbstractItemModel* model = m_list.model();
    // update() merely schedules painting, so many rows inserted in one go do not cause a search of
    // the list for each.
    const auto repaint = [this] {
        update();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
}

QString LookupBar::letters() {
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ#");
}

QChar LookupBar::letterOf(const QString& caption) {
    if (caption.isEmpty())
        return Other;
    QChar first = caption.at(0);
    // Decomposition splits an accented letter into base and mark, so "Ä" and "ä" both count as A.
    // Characters without a base from A to Z, such as digits or "ß", fall under "#", as does an
    // empty caption.
    const QString base = first.decomposition();
    if (!base.isEmpty())
        first = base.at(0);
    first = first.toUpper();
    return first >= QLatin1Char('A') && first <= QLatin1Char('Z') ? first : Other;
}

int LookupBar::firstRowOf(QChar letter) const {
    for (int row = 0; row < m_list.count(); ++row)
        if (letterOf(m_list.item(row)->text()) == letter)
            return row;
    return -1;
}

QString LookupBar::activeLetters() const {
    QString active;
    for (const QChar letter : letters())
        if (firstRowOf(letter) >= 0)
            active += letter;
    return active;
}

QRect LookupBar::letterRect(QChar letter) const {
    const qsizetype index = letters().indexOf(letter);
    if (index < 0)
        return {};
    const int count = int(letters().size());
    // Multiplying before dividing spreads the rounding, and each bottom equals the next top, so no
    // gaps arise. At height 100 with 27 letters, A covers 0 to 3 and B 3 to 7.
    const int top = int(index * height() / count);
    const int bottom = int((index + 1) * height() / count);
    return {0, top, width(), bottom - top};
}

// A letter without entries returns false and leaves selection and scroll position alone.
bool LookupBar::jumpTo(QChar letter) {
    const int row = firstRowOf(letter);
    if (row < 0)
        return false;
    m_list.setCurrentRow(row);
    m_list.scrollToItem(m_list.item(row), QAbstractItemView::PositionAtTop);
    return true;
}

QSize LookupBar::sizeHint() const {
    return {BarWidth, fontMetrics().height() * int(letters().size())};
}

void LookupBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString active = activeLetters();
    QFont bold = font();
    bold.setBold(true);
    for (const QChar letter : letters()) {
        const bool on = active.contains(letter);
        painter.setFont(on ? bold : font());
        painter.setPen(
            palette().color(on ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(letterRect(letter), Qt::AlignCenter, QString(letter));
    }
}

void LookupBar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const QChar letter : letters()) {
        // Uses the same rectangles as paintEvent(), so the letter hit is the one drawn there.
        if (letterRect(letter).contains(at)) {
            jumpTo(letter);
            return;
        }
    }
}

} // namespace qvn
