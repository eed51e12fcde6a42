#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace qvn {

// "LogIn Client/Server": asks for the user name and password of a database server log-in.
class TDFRLogIn : public QDialog {
    Q_OBJECT
public:
    explicit TDFRLogIn(QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;

    struct Credentials {
        QString user;
        QString password;
    };
    // Shows the dialog modally for a remote log-in; on cancel shows "Anmeldung verworfen!" and
    // returns nothing. The dialog is freed after each use.
    static std::optional<Credentials> askForLogIn(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BtnOKClick();

    QLineEdit* EdiName;
    QLineEdit* EdiPasswort1;
    QLineEdit* EdiPasswort2;
};

} // namespace qvn
