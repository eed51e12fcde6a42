/*
 * Builds the keypad window from a table of keys and reports a click by emitting the clicked
 * button, whose "Tag" tells the receiver which key it was. The window itself sends no tones.
 * open() ties it to the link before showing it and places it last.
 */
#include "links/TDFKeypad.h"

#include "links/DeviceLink.h"
#include "links/LinkDialogs.h"
#include "widgets/DialogPlacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

namespace {
struct Key {
    const char* caption;
    int tag;
    const char* letters;
};

// The order gives the place in the grid, the tag gives the meaning: "0" stands eleventh but has
// tag 0, while "*" and "#" take 10 and 11.
const Key keys[] = {{"1", 1, ""},     {"2", 2, "abc"}, {"3", 3, "def"},  {"4", 4, "ghi"},
                    {"5", 5, "jkl"},  {"6", 6, "mno"}, {"7", 7, "pqrs"}, {"8", 8, "tuv"},
                    {"9", 9, "wxyz"}, {"*", 10, ""},   {"0", 0, ""},     {"#", 11, ""}};
} // namespace

TDFKeypad::TDFKeypad(QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("DFKeypad"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tastenfeld"));
    auto* grid = new QGridLayout(this);
    QFont bold = font();
    bold.setBold(true);
    int position = 0;
    for (const Key& key : keys) {
        ++position;
        auto* cell = new QWidget(this);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* button = new QToolButton(cell);
        button->setObjectName(QStringLiteral("SBtnWahl%1").arg(position));
        button->setText(QString::fromLatin1(key.caption));
        button->setProperty("Tag", key.tag);
        button->setFixedSize(54, 54);
        button->setFont(bold);
        connect(button, &QToolButton::clicked, this, [this, button] { Q_EMIT keyClicked(button); });
        stack->addWidget(button);
        // The letters are only a label: a click on them does nothing.
        auto* letters = new QLabel(QString::fromLatin1(key.letters), cell);
        // Keys without letters keep an empty, unnamed label, so their cells are built like the
        // others.
        if (*key.letters)
            letters->setObjectName(QStringLiteral("LabWahl%1").arg(position));
        letters->setAlignment(Qt::AlignCenter);
        stack->addWidget(letters);
        // Three keys a row: "0" at position 11 lands in row 10 / 3 = 3, column 10 % 3 = 1, under
        // the "8".
        grid->addWidget(cell, (position - 1) / 3, (position - 1) % 3);
    }
}

TDFKeypad* TDFKeypad::open(DeviceLink& link) {
    auto* keypad = new TDFKeypad;
    adoptLinkDialog(keypad, link);
    keypad->show();
    // placed once shown, when its frame has its final size
    keypad->placeBeside(callWindowOf(link));
    return keypad;
}

void TDFKeypad::placeBeside(const QWidget* window) {
    if (window)
        placeBesideWindow(this, window);
}

} // namespace qvn
