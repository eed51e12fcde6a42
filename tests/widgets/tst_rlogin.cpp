#include "ScriptedPrompter.h"
#include "widgets/TDFRLogIn.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

class TstRLogIn : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompter;

private Q_SLOTS:
    void init() { prompter = std::make_unique<ScriptedPrompter>(); }
    void cleanup() { prompter.reset(); }

    void layout() {
        TDFRLogIn dlg;
        QCOMPARE(dlg.windowTitle(), QString("LogIn Client/Server"));
        auto* pass = dlg.findChild<QLineEdit*>("EdiPasswort1");
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        dlg.show();
        QVERIFY(!dlg.findChild<QLineEdit*>("EdiPasswort2")->isVisible());
        QVERIFY(dlg.findChild<QPushButton*>("BtnOK")->isDefault());
    }

    void emptyFieldsAreRefused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no user") << ""
                                 << "geheim"
                                 << "Bitte geben Sie Benutzernamen und Passwort ein!"
                                 << "EdiName";
        QTest::newRow("no password") << "Max"
                                     << ""
                                     << "Bitte Passwort eingeben!"
                                     << "EdiPasswort1";
    }
    void emptyFieldsAreRefused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TDFRLogIn dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClicks(dlg.findChild<QLineEdit*>("EdiName"), user);
        QTest::keyClicks(dlg.findChild<QLineEdit*>("EdiPasswort1"), password);
        QTest::mouseClick(dlg.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
        QCOMPARE(prompter->texts(), QStringList{message});
        QCOMPARE(prompter->shown.first().caption, QString("Login"));
        QVERIFY(dlg.isVisible());
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    void f3LogsInAsAdmin() {
        QString nameAfterF3;
        QString focusAfterF3;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TDFRLogIn*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            auto* name = dlg->findChild<QLineEdit*>("EdiName");
            name->setFocus();
            QTest::keyClick(name, Qt::Key_F3);
            nameAfterF3 = name->text();
            QWidget* focused = dlg->focusWidget();
            focusAfterF3 = focused ? focused->objectName() : QString();
            QTest::keyClicks(dlg->findChild<QLineEdit*>("EdiPasswort1"), "pw1");
            QTest::keyClick(dlg->findChild<QLineEdit*>("EdiPasswort1"), Qt::Key_Return);
            // the default button clicks with a short delay; a dialog still open later is stuck
            QTimer::singleShot(3000, dlg, &QDialog::reject);
        });
        const std::optional<TDFRLogIn::Credentials> result = TDFRLogIn::askForLogIn();
        QCOMPARE(nameAfterF3, QString("Admin"));
        QCOMPARE(focusAfterF3, QString("EdiPasswort1"));
        QVERIFY(result);
        QCOMPARE(result->user, QString("Admin"));
        QCOMPARE(result->password, QString("pw1"));
        QVERIFY(prompter->shown.isEmpty());
    }

    void cancelIsReported() {
        QTimer::singleShot(0, [] {
            if (QWidget* dlg = QApplication::activeModalWidget())
                QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QVERIFY(!TDFRLogIn::askForLogIn());
        QCOMPARE(prompter->texts(), QStringList{"Anmeldung verworfen!"});
        QCOMPARE(prompter->shown.first().caption, QString("Info"));
    }
};

QTEST_MAIN(TstRLogIn)
#include "tst_rlogin.moc"
