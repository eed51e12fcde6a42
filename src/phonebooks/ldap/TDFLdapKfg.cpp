/*
 * Builds the settings form for LDAP connections and keeps its controls in line with the row shown.
 * The page functions create the controls of a tab and bind them through rows() to columns of
 * QVNLdap, so no code here copies single values into the row. Changes of some combo boxes, and of
 * the row, run two update functions that enable only what has an effect. The check window is made
 * on demand and asks currentSettings for the values at each connect or search, so it works with
 * what the form shows then.
 */
#include "phonebooks/ldap/TDFLdapKfg.h"

#include "base/Prompter.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/forms/MappingEditor.h"
#include "phonebooks/forms/ToolButton.h"
#include "phonebooks/ldap/LdapDefaults.h"
#include "phonebooks/ldap/TDFLdapChk.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

namespace {

// Without a hint the box gets an empty tooltip, which shows nothing.
QComboBox* choice(QWidget* parent, const char* name, const QStringList& items,
                  const QString& hint = QString()) {
    QComboBox* c = combo(parent, name, items);
    c->setToolTip(hint);
    return c;
}

// The store types this system reads: the system's CA bundle and the two kinds of file.
const QStringList UsableStoreTypes{"User", "Machine", "PEMKeyFile", "PFXFile"};

// The names are compared as text with UsableStoreTypes and with the types in applyLdapTlsStore, so
// the spelling must stay the same in all three places.
const QStringList StoreTypes{"User",          "Machine",          "PFXFile",          "PFXBlob",
                             "JKSFile",       "JKSBlob",          "PEMKeyFile",       "PEMKeyBlob",
                             "PublicKeyFile", "PublicKeyBlob",    "SSHPublicKeyBlob", "P7BFile",
                             "P7BBlob",       "SSHPublicKeyFile", "PPKFile",          "PPKBlob",
                             "XMLFile",       "XMLBlob",          "JWKFile",          "JWKBlob",
                             "SecurityKey"};

} // namespace

// The order matters: the page functions create the controls that the later connects and the two
// update functions use. The updates are called once by hand at the end, so the controls have the
// right state even if no signal has come yet.
TDFLdapKfg::TDFLdapKfg(DbConnection& programData, DbConnection& memory, ConnectionSecrets* secrets,
                       QWidget* parent)
    : ConnectionForm(programData, QStringLiteral("QVNLdap"), secrets,
                     QStringLiteral("LDAP Properties"), parent)
    , m_memory(memory) {
    setObjectName(QStringLiteral("TDFLdapKfg"));
    SBNetzwerk = toolButton(this, "SBNetzwerk", QStringLiteral("Netzwerk"),
                            QStringLiteral("Zeige Einstellungen zu Netzwerkadapter"));
    connect(SBNetzwerk, &QToolButton::clicked, this, &TDFLdapKfg::networkWindowRequested);
    addToToolbar(SBNetzwerk);
    PC->addTab(generalPage(), QStringLiteral("Allgemein"));
    Mapping = new MappingEditor(
        rows(),
        {QStringLiteral("cn"), QStringLiteral("sn"), QStringLiteral("name"),
         QStringLiteral("givenName"), QStringLiteral("telephoneNumber")},
        {QStringLiteral("Anrede"), QStringLiteral("Titel"), QStringLiteral("Name"),
         QStringLiteral("Vorname"), QStringLiteral("Arbeit"), QStringLiteral("Mobil"),
         QStringLiteral("Privat")},
        QStringLiteral("  Anzeige Attribute -> in Telefonbuch"),
        QStringLiteral("Hier erfolgt die Zuweisung der abzufragenden LDAP-Attribute zum "
                       "angezeigten Datenbankfeld des Telefonbuchs. Die Verfügbarkeit der hier "
                       "zur Auswahl stehenden Attribute muss zuvor überprüft werden!  "));
    PC->addTab(Mapping, QStringLiteral("Attribute"));
    // Built and bound now but not added to the tabs: the page appears only after Alt+S, while its
    // two controls belong to the row from the start.
    TSSql = sqlPage();
    auto* altS = new QShortcut(QKeySequence(QStringLiteral("Alt+S")), this);
    connect(altS, &QShortcut::activated, this, &TDFLdapKfg::toggleSqlPage);
    connect(DBCBAuthMechanism, &QComboBox::currentTextChanged, this,
            &TDFLdapKfg::updateAuthControls);
    // A new row can hold the same mechanism as the one before, and then the combo box sends no
    // change signal of its own.
    connect(&rows(), &ConnectionRows::rowChanged, this, &TDFLdapKfg::updateAuthControls);
    updateAuthControls();
    updateTlsControls();
    resize(620, 560);
}

// The check window gets its settings through a callback into this form, so it is closed while the
// form's controls still exist.
TDFLdapKfg::~TDFLdapKfg() {
    closeCheckWindow();
}

// Creates the controls, lays them out and then binds them. A control added here needs all three
// steps: without the binding it would be visible but have no link to the row.
QWidget* TDFLdapKfg::serverPage() {
    QWidget* tab = page("TSServer");
    QGroupBox* settings = group(tab, "GBEinstellungen", QStringLiteral("Einstellungen"));
    auto* form = new QFormLayout(settings);
    EdiHost = edit(settings, "EdiHost");
    EdiLocalHost = edit(settings, "EdiLocalHost");
    EdiPort = digitEdit(settings, "EdiPort", QString());
    DBCBVersion = choice(settings, "DBCBVersion", {QStringLiteral("2"), QStringLiteral("3")});
    // In seconds. LdapPhonebook counts it for connecting and searching together and takes 0 as 1.
    EdiTimeout = digitEdit(settings, "EdiTimeout", QString());
    EdiTimeout->setToolTip(QStringLiteral("Wartezeit auf Hostantwort"));
    EdiUsername = edit(settings, "EdiUsername");
    EdiPasswort = passwordEdit(settings, "EdiPasswort");
    DBCBAuthMechanism = choice(settings, "DBCBAuthMechanism",
                               {QStringLiteral("amSimple"), QStringLiteral("amDigestMD5"),
                                QStringLiteral("amNegotiate"), QStringLiteral("amKerbers")});
    // Editable, so that a mechanism missing from the list can be shown and typed, such as
    // "IamSimple", the default in LdapSettings.
    DBCBAuthMechanism->setEditable(true);
    form->addRow(QStringLiteral("&Name / IP:"), EdiHost);
    form->addRow(QStringLiteral("&Localhost / IP:"), EdiLocalHost);
    form->addRow(QStringLiteral("P&ort:"), EdiPort);
    form->addRow(QStringLiteral("&Version:"), DBCBVersion);
    form->addRow(QStringLiteral("&Timeout:"), EdiTimeout);
    form->addRow(QStringLiteral("&Username:"), EdiUsername);
    form->addRow(QStringLiteral("&Passwort:"), EdiPasswort);
    form->addRow(QStringLiteral("&Auth.-Mechanism:"), DBCBAuthMechanism);
    (new QVBoxLayout(tab))->addWidget(settings);
    rows().bind(QStringLiteral("Host"), EdiHost);
    rows().bind(QStringLiteral("LocalHost"), EdiLocalHost);
    rows().bind(QStringLiteral("Port"), EdiPort);
    rows().bind(QStringLiteral("Version"), DBCBVersion);
    rows().bind(QStringLiteral("Timeout"), EdiTimeout);
    rows().bind(QStringLiteral("Username"), EdiUsername);
    // Passwords have their own kind of binding, as LdapSettings takes them from the credential
    // store and not from the row.
    rows().bindPassword(QStringLiteral("Passwort"), EdiPasswort);
    rows().bind(QStringLiteral("AuthMechanism"), DBCBAuthMechanism);
    return tab;
}

// Start mode and store type decide which of the other controls have an effect, see
// updateTlsControls; the rest of the page is bound like the server page.
QWidget* TDFLdapKfg::tlsPage() {
    QWidget* tab = page("TSSSL");
    QGroupBox* settings = group(tab, "GBSettings", QStringLiteral("Settings"));
    auto* form = new QFormLayout(settings);
    DBCBSSLStartMode = choice(settings, "DBCBSSLStartMode",
                              {QStringLiteral("Automatic"), QStringLiteral("Implicit"),
                               QStringLiteral("Explicit"), QStringLiteral("None")},
                              QStringLiteral("Default: None"));
    DBCBSSLCertStore =
        choice(settings, "DBCBSSLCertStore",
               {QStringLiteral("MY"), QStringLiteral("CA"), QStringLiteral("ROOT")}, {});
    // For PEMKeyFile and PFXFile this box holds the path of the file, so free text has to be
    // possible.
    DBCBSSLCertStore->setEditable(true);
    DBEdiCertStorePassword = passwordEdit(settings, "DBEdiCertStorePassword");
    DBCBCertStoreType = choice(settings, "DBCBCertStoreType", StoreTypes);
    // Qt::UserRole - 1 is the role under which the combo box's standard model keeps an item's
    // flags. Setting it to 0 takes away "enabled" and "selectable": a row's value can still be
    // shown, but the user cannot pick it.
    for (int i = 0; i < DBCBCertStoreType->count(); ++i)
        if (!UsableStoreTypes.contains(DBCBCertStoreType->itemText(i))) {
            // shown for rows that name it, but not offered: nothing reads it here
            DBCBCertStoreType->setItemData(i, 0, Qt::UserRole - 1);
            DBCBCertStoreType->setItemData(i, QStringLiteral("Auf diesem System nicht verfügbar"),
                                           Qt::ToolTipRole);
        }
    DBEdiSSLCertSubject = edit(settings, "DBEdiSSLCertSubject");
    CBSSLNichtPruefen =
        check(settings, "CBSSLNichtPruefen", QStringLiteral("Zertifikat nicht prüfen"));
    form->addRow(QStringLiteral("Verschlüsselung:"), DBCBSSLStartMode);
    form->addRow(QStringLiteral("Certificate Store:"), DBCBSSLCertStore);
    form->addRow(QStringLiteral("Passwort:"), DBEdiCertStorePassword);
    form->addRow(QStringLiteral("Certificat Store-Type:"), DBCBCertStoreType);
    form->addRow(QStringLiteral("Certificat Subject:"), DBEdiSSLCertSubject);
    form->addRow(CBSSLNichtPruefen);
    (new QVBoxLayout(tab))->addWidget(settings);
    rows().bind(QStringLiteral("SSLStartMode"), DBCBSSLStartMode);
    rows().bind(QStringLiteral("SSLCertStore"), DBCBSSLCertStore);
    rows().bindPassword(QStringLiteral("SSLCertStorePassword"), DBEdiCertStorePassword);
    rows().bind(QStringLiteral("SSLCertStoreType"), DBCBCertStoreType);
    rows().bind(QStringLiteral("SSLCertSubject"), DBEdiSSLCertSubject);
    rows().bind(QStringLiteral("SSLNichtPruefen"), CBSSLNichtPruefen);
    // These two boxes are the inputs of updateTlsControls, so each change of either runs it again.
    for (QComboBox* c : {DBCBSSLStartMode, DBCBCertStoreType})
        connect(c, &QComboBox::currentTextChanged, this, &TDFLdapKfg::updateTlsControls);
    connect(&rows(), &ConnectionRows::rowChanged, this, &TDFLdapKfg::updateTlsControls);
    return tab;
}

// The fields are only bound to the row and have no link with each other here: choosing fwNone does
// not clear or disable host and port.
QWidget* TDFLdapKfg::firewallPage() {
    QWidget* tab = page("TSFirewall");
    auto* form = new QFormLayout(tab);
    EdiFWHost = edit(tab, "EdiFWHost");
    EdiFWPort = digitEdit(tab, "EdiFWPort", QString());
    EdiFWUsername = edit(tab, "EdiFWUsername");
    EdiFWPasswort = passwordEdit(tab, "EdiFWPasswort");
    CBFWTyp = choice(tab, "CBFWTyp",
                     {QStringLiteral("fwNone"), QStringLiteral("fwTunnel"),
                      QStringLiteral("fwSOCKS4"), QStringLiteral("fwSOCKS5")});
    form->addRow(QStringLiteral("Name / IP:"), EdiFWHost);
    form->addRow(QStringLiteral("Port:"), EdiFWPort);
    form->addRow(QStringLiteral("Username:"), EdiFWUsername);
    form->addRow(QStringLiteral("Passwort:"), EdiFWPasswort);
    form->addRow(QStringLiteral("&Typ:"), CBFWTyp);
    rows().bind(QStringLiteral("FwHost"), EdiFWHost);
    rows().bind(QStringLiteral("FwPort"), EdiFWPort);
    rows().bind(QStringLiteral("FwUsername"), EdiFWUsername);
    rows().bindPassword(QStringLiteral("FwPasswort"), EdiFWPasswort);
    rows().bind(QStringLiteral("FwTyp"), CBFWTyp);
    return tab;
}

// The three connection pages sit in an inner tab widget above the groups Base and Search, so these
// two stay visible whichever inner tab is chosen.
QWidget* TDFLdapKfg::generalPage() {
    QWidget* tab = page("TSAllgemein");
    auto* sub = new QTabWidget(tab);
    sub->setObjectName(QStringLiteral("PCAllgemein"));
    sub->addTab(serverPage(), QStringLiteral("Server"));
    sub->addTab(tlsPage(), QStringLiteral("SSL / TLS"));
    sub->addTab(firewallPage(), QStringLiteral("Firewall"));

    QGroupBox* base = group(tab, "GBBase", QStringLiteral("Base"));
    auto* baseForm = new QFormLayout(base);
    EdiDN = edit(base, "EdiDN");
    EdiCN = edit(base, "EdiCN");
    EdiConfigSettings = edit(base, "EdiConfigSettings");
    // The names and values listed here have to follow LdapConfig, which throws on others.
    // "DEREF=always;TLS_PROTOCOL_MIN=1.2" is an example with two entries.
    EdiConfigSettings->setToolTip(QStringLiteral(
        "LDAP Configuration Settings\nBeispiel für Unicode UTF-8:\n\"CodePage=65001\"\n"
        "Mehrere Einträge durch \";\" getrennt. Bekannt: CodePage (65001, 28591), DEREF "
        "(never, searching, finding, always), TLS_CIPHER_SUITE, TLS_PROTOCOL_MIN (1.0 bis "
        "1.3), SASL_SECPROPS; andere werden abgelehnt"));
    baseForm->addRow(QStringLiteral("&DN:"), EdiDN);
    baseForm->addRow(QStringLiteral("C&N:"), EdiCN);
    baseForm->addRow(QStringLiteral("Se&ttings:"), EdiConfigSettings);

    QGroupBox* search = group(tab, "GBSearch", QStringLiteral("Search"));
    auto* searchForm = new QFormLayout(search);
    DBCBSearchScope = choice(search, "DBCBSearchScope",
                             {QStringLiteral("ssBaseObject"), QStringLiteral("ssSingleLevel"),
                              QStringLiteral("ssWholeSubtree")});
    // The endless wait offered with 0 concerns this setting alone; the deadline that LdapPhonebook
    // makes from the connection's timeout still applies to the search.
    EdiSearchTimeout = digitEdit(search, "EdiSearchTimeout", QString());
    EdiSearchTimeout->setToolTip(QStringLiteral("Wartezeit Suchergebniss (0 = unendlich)"));
    // With 0, or a number above the bound, LdapPhonebook uses its own upper bound,
    // sourcebounds::MaxHits.
    EdiSearchLimit = digitEdit(search, "EdiSearchLimit", QString());
    EdiSearchLimit->setToolTip(QStringLiteral("Maximale Anzahl der zurückgelieferten Einträge"));
    searchForm->addRow(QStringLiteral("S&cope:"), DBCBSearchScope);
    searchForm->addRow(QStringLiteral("&Timeout:"), EdiSearchTimeout);
    searchForm->addRow(QStringLiteral("&Limit:"), EdiSearchLimit);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(sub);
    layout->addWidget(base);
    layout->addWidget(search);
    rows().bind(QStringLiteral("DN"), EdiDN);
    rows().bind(QStringLiteral("CN"), EdiCN);
    rows().bind(QStringLiteral("Settings"), EdiConfigSettings);
    rows().bind(QStringLiteral("SearchScope"), DBCBSearchScope);
    rows().bind(QStringLiteral("SearchTimeout"), EdiSearchTimeout);
    rows().bind(QStringLiteral("SearchLimit"), EdiSearchLimit);
    return tab;
}

// The text entered here is what LdapPhonebook::appendTo runs after adding the hits, provided that
// "Aktiv" is checked and the text is not blank.
QWidget* TDFLdapKfg::sqlPage() {
    QWidget* tab = page("TSSql");
    DBMemoSql = new QPlainTextEdit(tab);
    DBMemoSql->setObjectName(QStringLiteral("DBMemoSql"));
    // With this policy a right click shows the editor's own actions, here the one added below, in
    // place of the standard menu with copy and paste.
    DBMemoSql->setContextMenuPolicy(Qt::ActionsContextMenu);
    // addAction does not take ownership, so the editor is given as parent and deletes the action
    // with itself.
    auto* mitel = new QAction(QStringLiteral("Lade Default 'Mitel MiVoice 400'"), DBMemoSql);
    connect(mitel, &QAction::triggered, this, &TDFLdapKfg::loadMitelDefaults);
    DBMemoSql->addAction(mitel);
    DBCBSqlAktiv = check(tab, "DBCBSqlAktiv", QStringLiteral("Aktiv"));
    auto* layout = new QVBoxLayout(tab);
    for (const QString& text :
         {QStringLiteral("Mittels SQL kann hier die abgefragte Datenmenge editiert werden. Als "
                         "Bedingung sollte zumindest der Connection-Name in der 'WHERE-Klausel' "
                         "angeführt sein!"),
          QStringLiteral("In der Memory-Tabelle 'Phonebook' stehen folgende Felder zur "
                         "Verfügung: Source, Anrede, Titel, Name, Vorname, Mobil, Privat.")}) {
        QLabel* l = label(tab, text);
        // Without wrapping, these long sentences would set the minimum width of the page.
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    // The stretch of 1 gives the editor all spare height; the texts and the check box keep theirs.
    layout->addWidget(DBMemoSql, 1);
    layout->addWidget(DBCBSqlAktiv);
    rows().bind(QStringLiteral("SQL"), DBMemoSql);
    rows().bind(QStringLiteral("SqlAktiv"), DBCBSqlAktiv);
    return tab;
}

// indexOf gives -1 while the page is not among the tabs, and this alone tells whether it is shown.
// removeTab takes the page out without deleting it, so the text and the bindings are still there
// when it comes back.
void TDFLdapKfg::toggleSqlPage() {
    if (const int index = PC->indexOf(TSSql); index >= 0) {
        PC->removeTab(index);
        return;
    }
    // addTab returns the new tab's index, so the page is opened at once.
    PC->setCurrentIndex(PC->addTab(TSSql, QStringLiteral("SQL")));
}

// The text is appended, so SQL already entered stays, and a second call adds the block again. The
// connection's name is taken from the field as it reads now; renaming the connection later does
// not change SQL already inserted.
void TDFLdapKfg::loadMitelDefaults() {
    DBMemoSql->appendPlainText(ldapdefaults::mitelMiVoice400(DBEdiConnection->text()));
}

// Sets state and tooltip of a control together, so that one that is off says why. It reads only
// the two combo boxes and may be run at any time after the page is built.
void TDFLdapKfg::updateTlsControls() {
    // An empty `inert` means that the control is in use. If hint and reason are both there they go
    // on two lines; otherwise the one that is not empty stands alone, without a blank line.
    const auto state = [](QWidget* control, const QString& hint, const QString& inert) {
        control->setEnabled(inert.isEmpty());
        control->setToolTip(inert.isEmpty() || hint.isEmpty() ? hint + inert
                                                              : hint + u'\n' + inert);
    };
    // An empty start mode, as a new row may have, counts as None.
    const bool encrypted =
        DBCBSSLStartMode->currentText() != u"None" && !DBCBSSLStartMode->currentText().isEmpty();
    const QString type = DBCBCertStoreType->currentText();
    // The same test as in applyLdapTlsStore, where an empty type also means the system's CA
    // bundle; the two have to agree.
    const bool system = type.isEmpty() || type == u"User" || type == u"Machine";
    const QString off = QStringLiteral("Nur bei Verschlüsselung (nicht None)");
    // Missing encryption goes before the more special reason. With None and User the result is
    // `off`, with Explicit and User it is `why`, and with Explicit and PFXFile it is empty, so the
    // control is enabled.
    const auto unless = [&](bool inert, const QString& why) {
        return !encrypted ? off : inert ? why : QString();
    };
    state(DBCBSSLCertStore,
          QStringLiteral("Default: MY (bei PEMKeyFile / PFXFile: der Pfad der Datei)"),
          unless(system, QStringLiteral("Bei User und Machine gilt unter Linux der CA-Bestand des "
                                        "Systems (/etc/ssl/certs); MY, CA und ROOT werden nicht "
                                        "unterschieden")));
    // The type itself depends on encryption alone; tying it to `system` would lock the box on User
    // with no way to choose a file.
    state(DBCBCertStoreType, QStringLiteral("Default: User"), unless(false, {}));
    state(DBEdiCertStorePassword, QString(),
          unless(system, QStringLiteral("Nur für eine Datei (PEMKeyFile, PFXFile)")));
    state(DBEdiSSLCertSubject,
          QStringLiteral("Subject des Client-Zertifikats der Datei (z. B. \"CN=Anna Berg\"), "
                         "sonst das erste mit Schlüssel"),
          unless(system, QStringLiteral("Ein Client-Zertifikat kommt nur aus einer Datei "
                                        "(PEMKeyFile, PFXFile); Linux hat keinen persönlichen "
                                        "Zertifikatspeicher")));
    state(CBSSLNichtPruefen,
          QStringLiteral("Nur für Testserver mit selbst signiertem Zertifikat: das "
                         "Serverzertifikat wird ungeprüft angenommen"),
          unless(false, {}));
}

// The comparison is exact, so a typed "amsimple" turns both fields off. What they contain is kept
// and comes back into use with "amSimple".
void TDFLdapKfg::updateAuthControls() {
    const bool simple = DBCBAuthMechanism->currentText() == u"amSimple";
    EdiUsername->setEnabled(simple);
    EdiPasswort->setEnabled(simple);
}

LdapSettings TDFLdapKfg::currentSettings() const {
    // Without a secret store fromRecord leaves the passwords empty; they are filled in below from
    // the fields, so a password just typed can be tried before it is saved. A number that is none
    // raises an error here, which the caller has to handle.
    LdapSettings s =
        LdapSettings::fromRecord(const_cast<TDFLdapKfg*>(this)->rows().record(), nullptr);
    s.password = EdiPasswort->text();
    s.fwPassword = EdiFWPasswort->text();
    s.sslCertStorePassword = DBEdiCertStorePassword->text();
    return s;
}

// Asked before the form leaves its row. An open connection was made with this row's settings, and
// LdapPhonebook::Search would go on using it with the next row's filter and base. Answering no
// keeps both row and connection.
bool TDFLdapKfg::mayNavigate() {
    // The order of the tests matters: the window must exist before it is asked whether it is
    // visible or connected.
    if (!m_check || !m_check->isVisible() || !m_check->phonebook().isConnected())
        return true;
    if (!confirm(QStringLiteral("Es besteht noch eine LDAP-Verbindung!\nSoll diese nun getrennt "
                                "werden?")))
        return false;
    m_check->phonebook().Disconnect();
    return true;
}

// Closing also deletes the window, because openCheckWindow sets WA_DeleteOnClose.
void TDFLdapKfg::closeCheckWindow() {
    if (m_check)
        m_check->close();
}

void TDFLdapKfg::openCheckWindow() {
    // A window that is already open is only brought to the front, so its log and its connection
    // are kept.
    if (!m_check) {
        // The window is given a function and not a copy of the settings, so edits made while it is
        // open count for its next step. The form is its parent and therefore deletes it at the
        // latest with itself.
        m_check = new TDFLdapChk(
            m_memory, [this] { return currentSettings(); }, this);
        m_check->setAttribute(Qt::WA_DeleteOnClose);
    }
    placeBeside(m_check);
    m_check->show();
    m_check->raise();
}

} // namespace qvn
