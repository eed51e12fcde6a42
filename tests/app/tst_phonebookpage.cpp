#include "DataModuleFixture.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"
#include "app/settings/PagePhonebook.h"
#include "phonebooks/ConnectionSecrets.h"
#include "phonebooks/forms/ConnectionGrid.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/ldap/TDFLdapChk.h"
#include "phonebooks/ldap/TDFLdapKfg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

namespace {

// Passwords kept for the test's run, as the credential store keeps them.
struct MemorySecrets : ConnectionSecrets {
    QHash<QString, QString> stored;
    void write(const QString& key, const QString& secret) override {
        if (secret.isEmpty())
            stored.remove(key);
        else
            stored.insert(key, secret);
    }
    std::optional<QString> read(const QString& key) override {
        return stored.contains(key) ? std::optional<QString>(stored.value(key)) : std::nullopt;
    }
};

// With QVN_SCREENSHOT_DIR set, keeps a picture of the window for a look by eye.
void keepPicture(QWidget* w, const QString& name) {
    if (const QString dir = qEnvironmentVariable("QVN_SCREENSHOT_DIR"); !dir.isEmpty())
        w->grab().save(dir + '/' + name + ".png");
}

} // namespace

// The settings window's "Phonebook" page and the LDAP settings form, driven as a user does.
class TstPhonebookPage : public QObject {
    Q_OBJECT

    std::unique_ptr<DataModuleFixture> fixture;
    std::unique_ptr<PagePhonebook> page;
    MemorySecrets secrets;
    ScriptedPrompter prompts;
    PhonebookServers servers = PhonebookServers::fromEnvironment();

private Q_SLOTS:
    void init() {
        page.reset();
        fixture = std::make_unique<DataModuleFixture>();
        QVERIFY(fixture->open());
        page = std::make_unique<PagePhonebook>();
        page->attach(fixture->dm, &secrets);
        prompts.clear();
    }

    void cleanup() { page.reset(); }

    void deletingAProfileAsksAndTakesItsContacts_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("profilesLeft");
        QTest::addColumn<int>("contactsLeft");
        QTest::newRow("yes") << Answer::Yes << 0 << 1;
        QTest::newRow("no") << Answer::No << 1 << 2;
    }
    void deletingAProfileAsksAndTakesItsContacts() {
        QFETCH(Answer, answer);
        insertConnection(fixture->dm.DatabasePD(), "QVNOutlook", {{"ConnectionName", "Buch"}});
        fixture->dm.Database().exec(
            "INSERT INTO Kontakte (Name, Arbeit, Datenursprung) VALUES ('Aus Buch', '1', "
            "'Buch'), ('Von Hand', '2', 'Manuell')");
        page->show();
        page->PCPhonebook->setCurrentWidget(page->GridOutlook);
        page->GridOutlook->Grid->setCurrentIndex(page->GridOutlook->model()->index(0, 2));
        prompts.answerNext(QVariant::fromValue(answer));
        page->GridOutlook->NavDelete->click();
        QCOMPARE(prompts.texts(),
                 QStringList{"Hiermit werden auch die zu diesem Profil gehörenden Kontakte "
                             "gelöscht!\nMöchten Sie dennoch fortfahren?"});
        QTEST(fixture->dm.DatabasePD().scalar("SELECT count(*) FROM QVNOutlook").toInt(),
              "profilesLeft");
        QTEST(fixture->dm.Database().scalar("SELECT count(*) FROM Kontakte").toInt(),
              "contactsLeft");
    }

    void gridsCloseWithThePageAndReopen() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Verzeichnis"}});
        page->show();
        QCOMPARE(page->GridLdap->model()->rowCount(), 1);
        page->hide();
        QCOMPARE(page->GridLdap->model()->rowCount(), 0);
        page->show();
        QCOMPARE(page->GridLdap->model()->rowCount(), 1);
    }

    void ldapFormKeepsPasswordsOutOfTheTable() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Verzeichnis"}});
        page->show();
        page->GridLdap->Grid->setCurrentIndex(page->GridLdap->model()->index(0, 0));
        page->showProperties();
        TDFLdapKfg* form = page->ldapForm();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->DBEdiConnection->text(), QString("Verzeichnis"));
        form->DBCBAuthMechanism->setCurrentText("amSimple");
        QTest::keyClicks(form->EdiPasswort, "geheim");
        form->ButOK->click();
        QVERIFY(
            fixture->dm.DatabasePD().scalar("SELECT Passwort FROM QVNLdap").toString().isEmpty());
        QCOMPARE(secrets.stored.value("QVNLdap/1/Passwort"), QString("geheim"));
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT AuthMechanism FROM QVNLdap").toString(),
                 QString("amSimple"));
    }

    void checkWindowSearchesTheCurrentConnection() {
        if (!servers.hasLdap())
            QSKIP("no slapd service (QVN_LDAP_PORT)");
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", servers.ldapConnection("Firma"));
        page->show();
        page->GridLdap->Grid->setCurrentIndex(page->GridLdap->model()->index(0, 0));
        page->showProperties();
        TDFLdapKfg* form = page->ldapForm();
        keepPicture(form, "TDFLdapKfg");
        form->ButPruefen->click();
        TDFLdapChk* check = form->checkWindow();
        QVERIFY(check && check->isVisible());
        prompts.answerNext(QString("Berg"));
        check->ButSuchen->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().caption, QString("LDAP Suche"));
        const QString log = check->LdapMemoResult->toPlainText();
        QVERIFY2(log.contains(" Gefundene Einträge: 1"), qPrintable(log));
        keepPicture(check, "TDFLdapChk");
        keepPicture(page.get(), "PagePhonebook");
        form->close();
        QVERIFY(!check || !check->isVisible());
    }
};

QTEST_MAIN(TstPhonebookPage)
#include "tst_phonebookpage.moc"
