#pragma once

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qvn {

class ColleagueNetwork;

// "Tethering Prüfen": collects the colleague network's diagnostics lines while it is visible and
// offers the test buttons (connect, disconnect, unpair all, send busy / free).
class TDFTethChk : public QWidget {
    Q_OBJECT
public:
    explicit TDFTethChk(ColleagueNetwork* network, QWidget* parent = nullptr);

    QTabWidget* PCTethChk;
    QPlainTextEdit* TethMemoResult;
    QPushButton* ButConnect;
    QPushButton* ButDisconnect;
    QPushButton* ButUnpairAll;
    QPushButton* ButCSBusy;
    QPushButton* ButCSFree;
    QPushButton* ButSchliessen;

    // Appends the current date and time followed by `text` while the window is visible.
    void addLine(const QString& text);

private:
    QPointer<ColleagueNetwork> m_network;
};

} // namespace qvn
