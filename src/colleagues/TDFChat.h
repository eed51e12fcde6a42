#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace qvn {

class ColleagueNetwork;

// One conversation with one colleague ("DFChat_" + the colleague's pairing tag). Nothing is
// stored: the lines live as long as the window. Tag 0 closes only hide it.
class TDFChat : public QWidget {
    Q_OBJECT
public:
    explicit TDFChat(const QString& caption, QWidget* parent = nullptr);

    int Tag = 0;
    // The manager identifier of the colleague's program; "0" until it is known.
    QString ColleagueIdentifier = QStringLiteral("0");
    QListWidget* AdvSLBChat;
    QLineEdit* EdiSenden;
    QPushButton* ButSenden;
    QMenu* PopupMenu;

    // Where the own lines go.
    void setNetwork(ColleagueNetwork* network);
    void AddReceivedLine(const QString& text);
    void ButSendenClick();

Q_SIGNALS:
    // Double click: the host docks or undocks this window.
    void dockToggleRequested();
    // Closed by the user: only hidden, the host drops its tab.
    void hiddenByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void addLine(const QString& text, bool own);

    QPointer<ColleagueNetwork> m_network;
};

} // namespace qvn
