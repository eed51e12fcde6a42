/*
 * Gives check windows a common layout and returns the buttons; only the closing button is wired
 * here, so the caller must connect the other three, as TDFDbsChk does.
 */
#include "phonebooks/forms/CheckWindow.h"

#include "widgets/Controls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

CheckButtons layOutCheckWindow(QDialog* window, QWidget* result) {
    // Filled by position, so the order must follow the fields of CheckButtons.
    const CheckButtons b{
        controls::button(window, "ButConnect", QStringLiteral("Connect")),
        controls::button(window, "ButDisconnect", QStringLiteral("Disconnect")),
        controls::button(window, "ButSuchen", QStringLiteral("Suchen")),
        controls::button(window, "ButSchliessen", QStringLiteral("Schliessen")),
    };
    QObject::connect(b.close, &QPushButton::clicked, window, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {b.connect, b.disconnect, b.search})
        buttons->addWidget(button);
    // The stretch keeps the closing button apart at the far end of the row.
    buttons->addStretch();
    buttons->addWidget(b.close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(result, 1);
    layout->addLayout(buttons);
    window->resize(520, 560);
    return b;
}

} // namespace qvn
