#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qvn {

// The alarm window of a received alarm, in the colour of its type. "Bestätigen" confirms;
// any other close refuses. The answer goes back to the sender; the window then frees itself.
class TDFAlarme : public QWidget {
    Q_OBJECT
public:
    TDFAlarme(const QString& sender, const QString& text, const QString& event, const QString& type,
              QWidget* parent = nullptr);

    QLabel* LabAlarmTyp;
    QLabel* LabAlarmZeit;
    QLabel* LabAlarmStatus;
    QLabel* LabManagerText;
    QLabel* LabAlarmText;
    QLabel* ImageAlarmTyp;
    QLabel* ImageAlarm;
    QPushButton* ButConfirm;

    // The same alarm came again: shown with its new state and time.
    void refresh(const QString& event);
    static QColor colourOf(const QString& type);

Q_SIGNALS:
    // "Bestätigt" or "Abgelehnt" for the alarm of `type` from `sender`.
    void answered(const QString& type, const QString& status, const QString& sender);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape closes the window unconfirmed, as its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_rejected = true;
};

} // namespace qvn
