/*
 * Puts the LDAP connection form on a database with one connection and checks how its TLS controls
 * react to the user's choices. Before each case init opens the data module, builds the form,
 * inserts the connection and then opens the form's table. The data rows pair a start mode with a
 * certificate store type and give the expected state of five controls and the hint of the store
 * field. A separate test reads the store type list itself and the tooltip of the settings field.
 */
#include "ConnectionFormRig.h"
#include "KeepPicture.h"
#include "phonebooks/ldap/TDFLdapKfg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

// "LDAP Properties": the TLS controls act or say why they cannot, for the start mode and the
// store type the user chooses.
class TstLdapForm : public QObject, ConnectionFormRig<TDFLdapKfg> {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QVERIFY(openDataModule("zertifikate"));
        form =
            std::make_unique<TDFLdapKfg>(fixture->dm.DatabasePD(), fixture->dm.Memory(), &secrets);
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Firma"}});
        QVERIFY(form->openTable());
    }

    // The form was built on the fixture's connections and the rig's secrets, so it is destroyed
    // while both still exist.
    void cleanup() { form.reset(); }

    void tlsControlsActOrSayWhyNot_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("storeType");
        // enabled: store, password, store type, subject, "nicht prüfen"
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<QString>("storeHint");
        QTest::newRow("no encryption")
            << "None"
            << "PEMKeyFile" << QList<bool>{false, false, false, false, false}
            << "Nur bei Verschlüsselung";
        // With User or Machine there is no file to name, so path, password and subject are off;
        // the store type and the switch that skips the check stay on.
        QTest::newRow("system store")
            << "Implicit"
            << "User" << QList<bool>{false, false, true, false, true} << "CA-Bestand des Systems";
        QTest::newRow("machine store") << "Explicit"
                                       << "Machine" << QList<bool>{false, false, true, false, true}
                                       << "CA-Bestand des Systems";
        QTest::newRow("PEM file") << "Automatic"
                                  << "PEMKeyFile" << QList<bool>{true, true, true, true, true}
                                  << "Default: MY";
        QTest::newRow("PKCS#12 file")
            << "Implicit"
            << "PFXFile" << QList<bool>{true, true, true, true, true} << "Pfad";
    }
    void tlsControlsActOrSayWhyNot() {
        QFETCH(QString, mode);
        QFETCH(QString, storeType);
        QFETCH(QList<bool>, enabled);
        QFETCH(QString, storeHint);
        form->show();
        // setCurrentText also works on a disabled combo box, so the store type is set whatever
        // start mode the form has at that moment.
        form->DBCBCertStoreType->setCurrentText(storeType);
        form->DBCBSSLStartMode->setCurrentText(mode);
        // controls[i] is compared with enabled[i]: the order here has to match the flags in the
        // data rows.
        const QList<QWidget*> controls{form->DBCBSSLCertStore, form->DBEdiCertStorePassword,
                                       form->DBCBCertStoreType, form->DBEdiSSLCertSubject,
                                       form->CBSSLNichtPruefen};
        for (int i = 0; i < controls.size(); ++i) {
            QCOMPARE(controls[i]->isEnabled(), enabled[i]);
            // a control that cannot act says why
            if (!enabled[i])
                QVERIFY2(controls[i]->toolTip().contains(mode == "None" ? "Nur bei Verschlüsselung"
                                                                        : "Datei"),
                         qPrintable(controls[i]->objectName() + ": " + controls[i]->toolTip()));
        }
        QVERIFY2(form->DBCBSSLCertStore->toolTip().contains(storeHint),
                 qPrintable(form->DBCBSSLCertStore->toolTip()));
        // One picture is enough, so a single data row takes it, after turning to the second tab.
        if (mode == "Implicit" && storeType == "User") {
            form->findChild<QTabWidget*>("PCAllgemein")->setCurrentIndex(1);
            keepPicture(form.get(), "TDFLdapKfg-TLS-System");
        }
    }

    // Store types nothing on this system reads are shown for rows that name them but cannot
    // be chosen; the settings string's hint keeps its example and names what is known.
    void unusableChoicesAreNotOffered() {
        // A combo box keeps the enabled flag of a single entry in its item model, so the test has
        // to go past the widget to the model's items.
        const auto* types = qobject_cast<QStandardItemModel*>(form->DBCBCertStoreType->model());
        QVERIFY(types);
        for (int i = 0; i < types->rowCount(); ++i) {
            const QString type = types->item(i)->text();
            const bool usable =
                QStringList{"User", "Machine", "PEMKeyFile", "PFXFile"}.contains(type);
            QCOMPARE(types->item(i)->isEnabled(), usable);
        }
        QVERIFY(form->EdiConfigSettings->toolTip().startsWith(
            "LDAP Configuration Settings\nBeispiel für Unicode UTF-8:\n\"CodePage=65001\"\n"));
        QVERIFY(form->EdiConfigSettings->toolTip().contains("TLS_PROTOCOL_MIN"));
    }
};

// The form needs the application object that QTEST_MAIN creates, and the moc file has to be
// included because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstLdapForm)
#include "tst_ldapform.moc"
