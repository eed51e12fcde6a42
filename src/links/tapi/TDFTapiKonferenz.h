#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace qvn {

class TFLinkTapi;
class ThbTapiCall;

// "Konferenz einleiten mit ...": calls a second party c2 beside the call c1 and joins both in
// a conference. Mode "Transfer" sets up the second call as a consultation call, "MakeCall"
// holds c1 and makes an ordinary call. Modal; frees itself when closed, taking c1 back from
// hold.
class TDFTapiKonferenz : public QDialog {
    Q_OBJECT
public:
    // How long ActRufen waits for the second call to show in the call list.
    static constexpr int SecondCallWaitMs = 3000;

    TDFTapiKonferenz(TFLinkTapi& link, const QString& mode, ThbTapiCall* c1);

    QLineEdit* EdiTransfer;
    QPushButton* ButRufen;
    QPushButton* ButTrennen;
    QPushButton* ButComplete;
    QAction* ActRufen;
    QAction* ActKonferenz;
    QStatusBar* StatusBar1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ActRufenExecute();
    void ActRufenUpdate();
    void waitForSecondCall();

    TFLinkTapi& m_link;
    QString m_mode;
    QPointer<ThbTapiCall> c1;
    QPointer<ThbTapiCall> c2;
    bool m_joined = false;
};

} // namespace qvn
