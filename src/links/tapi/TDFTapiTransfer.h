#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qvn {

class TFLinkTapi;
class ThbTapiCall;

// "Verbinden mit ...": hands the call c1 on, blind or after a consultation call c2 that
// announces it. Modal; frees itself when closed.
class TDFTapiTransfer : public QDialog {
    Q_OBJECT
public:
    TDFTapiTransfer(TFLinkTapi& link, ThbTapiCall* c1);

    QLineEdit* EdiTransfer;
    QCheckBox* CBVoranmeldung;
    QPushButton* ButRufen;
    QPushButton* ButTrennen;
    QPushButton* ButComplete;
    QAction* ActRufen;
    QAction* ActVerbinden;

private:
    void CBVoranmeldungClick(bool checked);
    void EdiTransferChange();
    void ActRufenExecute();
    void ActRufenUpdate();
    void ActVerbindenExecute();
    void ButTrennenClick();

    QPointer<ThbTapiCall> c1;
    QPointer<ThbTapiCall> c2;
};

} // namespace qvn
