#pragma once

#include <QWidget>

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qvn {

class TFLinkTapi;

// The forwarding dialog of the TAPI link: forwards address 0 to a number, clears its
// forwarding and lists its entries. It closes as soon as it loses the focus and frees itself.
class TDFTapiForward : public QWidget {
    Q_OBJECT
public:
    explicit TDFTapiForward(TFLinkTapi& link);

    QLineEdit* EdiForward;
    QListWidget* LBForward;
    QPushButton* ButActivate;
    QPushButton* ButDeactivate;
    QPushButton* ButGetList;
    QAction* ActivateAction;
    QAction* DeactivateAction;
    QAction* GetListAction;

    // Sets the actions' enabling and the default button from the edit and address 0.
    void updateActions();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool hasForwarding() const;

    TFLinkTapi& m_link;
};

} // namespace qvn
