#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace qvn {

class TetheringService;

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

    void setSender(TetheringService* service, const QString& ownIdentity);
    void AddReceivedLine(const QString& text);
    void ButSendenClick();

Q_SIGNALS:
    void diagnostics(const QString& text);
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

    QPointer<TetheringService> m_service;
    QString m_ownIdentity;
};

} // namespace qvn
