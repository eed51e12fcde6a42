/*
 * Builds the four tabs of the user settings and fills the page's public widget pointers on the
 * way. Each tab function creates one page with its groups, sets the starting values and returns it
 * to the constructor, which adds it to the tab widget. Apart from one connection between two check
 * boxes, the page has no behaviour of its own: it neither loads nor stores values, and the state
 * of the shortcut entries has to be set from outside through the members. Several controls are
 * created hidden and only carry a value.
 */
#include "app/settings/PageUserSettings.h"

#include "widgets/Controls.h"
#include "widgets/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

// Counts from 1 to 12 inclusive, giving "F1" to "F12" in this order. The list is returned by
// value, so a caller may append entries of its own, as the tethering page does.
QStringList functionKeyNames() {
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("F%1").arg(i);
    return names;
}

// The member pointers for the controls get their values only while the tab functions run, so
// nothing may use them earlier. The tab widget itself is not kept as a member; it can be found by
// its object name.
PageUserSettings::PageUserSettings(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSUserSettings"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PCUserSettings"));
    tabs->addTab(windowsTab(), QStringLiteral("Windows"));
    tabs->addTab(keysTab(), QStringLiteral("Tasten"));
    tabs->addTab(propertiesTab(), QStringLiteral("Eigenschaften"));
    tabs->addTab(mailTab(), QStringLiteral("E-Mail"));
    (new QVBoxLayout(this))->addWidget(tabs);
}

// Builds the style choice and the start and error options. The page widget is made without a
// parent and passes to the tab widget with addTab(); all controls are deleted along with it.
QWidget* PageUserSettings::windowsTab() {
    QWidget* tab = page("TSWindows");
    auto* layout = new QVBoxLayout(tab);
    QGroupBox* style = group(tab, "GBStyle", QStringLiteral("Style"));
    auto* styleLayout = new QVBoxLayout(style);
    styleLayout->addWidget(label(
        style,
        QStringLiteral("Wählen sie hier den gewünschten Windows-Style für die Applikation.")));
    // The list is created without entries, so the styles on offer have to be filled in through the
    // member.
    StyleComboBox = combo(style, "StyleComboBox", {}, QStringLiteral("Style auswählen"));
    styleLayout->addWidget(StyleComboBox);
    layout->addWidget(style);

    QGroupBox* props = group(tab, "GBEigenschaften", QStringLiteral("Eigenschaften"));
    auto* propsLayout = new QVBoxLayout(props);
    CBWinRun = check(props, "CBWinRun", QStringLiteral("Mit der Sitzung starten"));
    CBRunMinimized = check(props, "CBRunMinimized", QStringLiteral("Minimiert starten"));
    CBDeviceLocalSettingsForAll =
        check(props, "CBDeviceLocalSettingsForAll",
              QStringLiteral("Einstellungen in Device / Local Settings gelten für alle Benutzer"));
    CBAdmin = check(props, "CBAdmin",
                    QStringLiteral("Administrator für Settings / Einstellungen erforderlich"));
    CBShowException =
        check(props, "CBShowException", QStringLiteral("Fehler anzeigen (Default)"), true);
    CBWriteException =
        check(props, "CBWriteException", QStringLiteral("Fehler in Datei schreiben"));
    // The order of this list is the order of the boxes on the page, from top to bottom.
    for (QWidget* w :
         {static_cast<QWidget*>(CBWinRun), static_cast<QWidget*>(CBRunMinimized),
          static_cast<QWidget*>(CBDeviceLocalSettingsForAll), static_cast<QWidget*>(CBAdmin),
          static_cast<QWidget*>(CBShowException), static_cast<QWidget*>(CBWriteException)})
        propsLayout->addWidget(w);
    layout->addWidget(props);

    CBFirstStartup = check(tab, "CBFirstStartup", QStringLiteral("Erster Start"), true);
    // This box and the edit below are in no layout. Without hide() they would appear in the top
    // left corner of the tab, over the groups.
    CBFirstStartup->hide();
    EdiKey = edit(tab, "EdiKey", QStringLiteral("Schluessel"));
    EdiKey->hide();
    layout->addStretch();
    return tab;
}

// Builds the choice of the dial key, the group for the desktop's own shortcuts and the choice of
// the button that the Enter key presses in the call window.
QWidget* PageUserSettings::keysTab() {
    QWidget* tab = page("TSTasten");
    auto* layout = new QVBoxLayout(tab);
    QGroupBox* hotkey = group(tab, "GBHotkey", QStringLiteral("Hotkey"));
    auto* hotkeyLayout = new QVBoxLayout(hotkey);
    hotkeyLayout->addWidget(label(hotkey, QStringLiteral("Wählen sie hier den gewünschten Hotkey "
                                                         "für die Funktion \"wählen\" aus.")));
    CBHotKey = combo(hotkey, "CBHotKey", functionKeyNames(), QStringLiteral("F8"));
    hotkeyLayout->addWidget(CBHotKey);
    EdiHotkey = edit(hotkey, "EdiHotkey", QStringLiteral("F8"));
    EdiHotKeyStore = edit(hotkey, "EdiHotKeyStore", QStringLiteral("119"));
    // Only the list is visible to the user. The two edits keep their own texts, and picking
    // another key in the list does not change them here, so code that reads or sets the key has to
    // treat the three as separate values.
    EdiHotkey->hide();
    EdiHotKeyStore->hide();
    layout->addWidget(hotkey);
    layout->addWidget(desktopShortcutGroup(tab));

    QGroupBox* shortkey = group(tab, "GBShortkey", QStringLiteral("Shortkey"));
    auto* shortkeyLayout = new QVBoxLayout(shortkey);
    shortkeyLayout->addWidget(
        label(shortkey, QStringLiteral("Wählen sie hier den Schalter im \"Call-Window\", welcher "
                                       "mit der Taste <Enter> betätigt wird.")));
    CBShortkey = combo(shortkey, "CBShortkey",
                       {QStringLiteral("Anrufen"), QStringLiteral("Auflegen"),
                        QStringLiteral("Halten"), QStringLiteral("Suchen")});
    // Starts on the first entry, "Anrufen". An index into this list depends on the order of the
    // names above, so a new entry in front would change its meaning.
    CBShortkey->setCurrentIndex(0);
    shortkeyLayout->addWidget(CBShortkey);
    layout->addWidget(shortkey);
    layout->addStretch();
    return tab;
}

// Where Quorvin cannot hold the dial and alarm keys itself (a Wayland session), the desktop runs
// "quorvin --dial-selection" and "quorvin --alarm" on them; the entries are made and removed only
// on the user's word.
QWidget* PageUserSettings::desktopShortcutGroup(QWidget* tab) {
    QGroupBox* box =
        group(tab, "GBDesktopShortcut", QStringLiteral("Tastenkürzel der Arbeitsumgebung"));
    auto* layout = new QVBoxLayout(box);
    // Made empty and hidden, so the group starts without this line until someone sets a text and
    // shows the label.
    LabGlobalShortcuts = label(box, QString());
    LabGlobalShortcuts->setObjectName(QStringLiteral("LabGlobalShortcuts"));
    LabGlobalShortcuts->hide();
    layout->addWidget(LabGlobalShortcuts);
    // Builds one shortcut entry: a state line with a row of two buttons below it. The label and
    // the buttons are taken as references to pointers, so the assignments inside set the page's
    // own members; passed by value, the members would stay without a widget.
    const auto entry = [box, layout](const char* labelName, QLabel*& state, const char* createName,
                                     QPushButton*& create, const char* removeName,
                                     QPushButton*& remove) {
        state = label(box, QStringLiteral("Der Zustand wird geprüft …"));
        state->setObjectName(QString::fromLatin1(labelName));
        layout->addWidget(state);
        auto* buttons = new QHBoxLayout;
        create = button(box, createName, QStringLiteral("Tastenkürzel einrichten"));
        remove = button(box, removeName, QStringLiteral("Tastenkürzel entfernen"));
        for (QPushButton* b : {create, remove}) {
            // Both buttons start locked, and the tooltip gives the reason, because it is not yet
            // known whether the entry exists. Whoever finds out the state has to unlock the
            // fitting button and replace the tooltip and the state text.
            b->setEnabled(false);
            b->setToolTip(QStringLiteral("Der Zustand wird noch geprüft."));
            buttons->addWidget(b);
        }
        buttons->addStretch();
        layout->addLayout(buttons);
    };
    // Two runs with the same layout: the first entry is for dialing, the second for the alarm.
    // Each needs object names of its own, so that the widgets can be told apart.
    entry("LabDesktopShortcut", LabDesktopShortcut, "BtnDesktopShortcutCreate",
          BtnDesktopShortcutCreate, "BtnDesktopShortcutRemove", BtnDesktopShortcutRemove);
    entry("LabAlarmShortcut", LabAlarmShortcut, "BtnAlarmShortcutCreate", BtnAlarmShortcutCreate,
          "BtnAlarmShortcutRemove", BtnAlarmShortcutRemove);
    // Unlike the label at the top of the group, this one is not hidden; it is simply empty until a
    // text is set.
    LabShortcutServices = label(box, QString());
    LabShortcutServices->setObjectName(QStringLiteral("LabShortcutServices"));
    layout->addWidget(LabShortcutServices);
    return box;
}

// Builds the options for incoming calls, the call forwarding target and the screen-pop group.
QWidget* PageUserSettings::propertiesTab() {
    QWidget* tab = page("TSEigenschaften");
    auto* layout = new QVBoxLayout(tab);
    QGroupBox* incoming = group(tab, "GBEingehend", QStringLiteral("Eingehende Verbindung"));
    auto* incomingLayout = new QVBoxLayout(incoming);
    CBShowCallMessageWindow = check(incoming, "CBShowCallMessageWindow",
                                    QStringLiteral("Anwendung in den Vordergrund holen"), true);
    CBKontaktSuchen =
        check(incoming, "CBKontaktSuchen", QStringLiteral("Kontakt suchen und anzeigen"));
    CBBackToCallLog = check(incoming, "CBBackToCallLog",
                            QStringLiteral("Nach Gesprächsende zurück zur Anrufliste"), true);
    QCheckBox* outlook =
        check(incoming, "CBKontaktOutlook", QStringLiteral("Kontakt in Outlook öffnen"));
    outlook->hide();
    // toggled fires only when a state changes, so the starting state has to be set by hand. It
    // matches the box "Kontakt suchen und anzeigen", which is created without a check mark; if
    // that box were to start checked, this line would have to change too.
    outlook->setEnabled(false);
    // The box for Outlook follows the search box, as a contact can only be opened after a search.
    // It changes only between enabled and disabled; the box stays hidden either way.
    connect(CBKontaktSuchen, &QCheckBox::toggled, outlook, &QCheckBox::setEnabled);
    incomingLayout->addWidget(CBShowCallMessageWindow);
    incomingLayout->addWidget(CBKontaktSuchen);
    incomingLayout->addWidget(CBBackToCallLog);
    incomingLayout->addWidget(outlook);
    layout->addWidget(incoming);

    QGroupBox* forward = group(tab, "GBRufumleitung", QStringLiteral("Rufumleitung"));
    auto* forwardLayout = new QFormLayout(forward);
    EdiForward = edit(forward, "EdiForward");
    forwardLayout->addRow(QStringLiteral("Ziel-Rufnummer:"), EdiForward);
    forwardLayout->addRow(QString(), label(forward, QStringLiteral("(extern mit Amtsholung)")));
    CBAutoForward = check(forward, "CBAutoForward",
                          QStringLiteral("Mit starten / beenden der Applikation automatisch "
                                         "aktivieren / deaktivieren"));
    forwardLayout->addRow(CBAutoForward);
    layout->addWidget(forward);
    layout->addWidget(screenPopGroup(tab));
    layout->addWidget(label(
        tab, QStringLiteral("Definieren Sie hier das Verhalten der Applikation bei eingehenden "
                            "Verbindungen. Auch kann hier eine Ziel-Rufnummer für eine "
                            "Rufumleitung voreingestellt werden.")));
    layout->addStretch();
    return tab;
}

// The desktop's part of an incoming call: an address or a program with the caller's values,
// and the notification while the call window is hidden.
QWidget* PageUserSettings::screenPopGroup(QWidget* tab) {
    QGroupBox* pop = group(tab, "GBScreenPop", QStringLiteral("Screen-Pop und Benachrichtigung"));
    auto* form = new QFormLayout(pop);
    // The position of an entry is its value: 0 is off, 1 opens an address and 2 starts a program.
    // Adding a choice anywhere but at the end would shift the meaning of the later numbers.
    RGScreenPop = new TRadioGroup(QStringLiteral("RGScreenPop"), QString(),
                                  {QStringLiteral("aus"), QStringLiteral("Adresse öffnen"),
                                   QStringLiteral("Programm starten")},
                                  pop);
    // Off is the starting choice, so no address is opened and no program is started until the user
    // picks one.
    RGScreenPop->setItemIndex(0);
    RGScreenPop->setFlat(true);
    EdiScreenPopUrl = edit(pop, "EdiScreenPopUrl");
    // The sample is a placeholder and not a value: the field's text stays empty until the user
    // types something. The same goes for the arguments below.
    EdiScreenPopUrl->setPlaceholderText(
        QStringLiteral("https://crm.example/suche?nummer=[Rufnummer]"));
    EdiScreenPopProgram = edit(pop, "EdiScreenPopProgram");
    EdiScreenPopArgs = edit(pop, "EdiScreenPopArgs");
    EdiScreenPopArgs->setPlaceholderText(QStringLiteral("--anrufer \"[Name]\" [Rufnummer]"));
    form->addRow(QStringLiteral("Bei eingehendem Anruf:"), RGScreenPop);
    // All three fields stay editable whatever is chosen above, so an address can be entered before
    // the choice is switched to it.
    form->addRow(QStringLiteral("Adresse:"), EdiScreenPopUrl);
    form->addRow(QStringLiteral("Programm:"), EdiScreenPopProgram);
    form->addRow(QStringLiteral("Argumente:"), EdiScreenPopArgs);
    // These are the placeholders offered for the address and the arguments. The mail text on the
    // next tab uses a different set: it has [Ziel], but not [Nebenstelle].
    form->addRow(QString(), label(pop, QStringLiteral("Platzhalter: [Rufnummer], [Name], "
                                                      "[Nebenstelle]")));
    CBDesktopNotify = check(pop, "CBDesktopNotify",
                            QStringLiteral("Desktop-Benachrichtigung, wenn das Anruffenster "
                                           "verborgen ist"),
                            true);
    form->addRow(CBDesktopNotify);
    return pop;
}

// Builds the text template for the mail that is written from the call list. The bracketed words
// are plain text here; this page does not replace them.
QWidget* PageUserSettings::mailTab() {
    QWidget* tab = page("TSEMail");
    auto* layout = new QVBoxLayout(tab);
    auto* head = new QHBoxLayout;
    // The stretch factor of 1 gives the label all the spare width, which pushes the help icon to
    // the right edge.
    head->addWidget(
        label(tab,
              QStringLiteral("Legen Sie hier den Text für die E-Mail aus der Anrufliste fest:")),
        1);
    ImgMailHelp = new QLabel(tab);
    ImgMailHelp->setObjectName(QStringLiteral("ImgMailHelp"));
    // The icon is taken once from the style in use while the page is built; a style chosen later
    // does not change it.
    ImgMailHelp->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
    head->addWidget(ImgMailHelp);
    layout->addLayout(head);
    MemoMailText = new QPlainTextEdit(tab);
    MemoMailText->setObjectName(QStringLiteral("MemoMailText"));
    // Each list entry becomes one line, and an empty QString gives a blank line. The nine entries
    // make nine lines, three of them blank; the sentence about the call back is split in the
    // source but is a single entry and so a single line.
    MemoMailText->setPlainText(QStringList{
        QStringLiteral("Guten Tag,"), QString(),
        QStringLiteral("nachstehender Teilnehmer konnte Sie nicht erreichen und "
                       "bittet um Rückruf:"),
        QString(), QStringLiteral("Rufnummer: [Rufnummer]"), QStringLiteral("Name: [Name]"),
        QStringLiteral("Ziel: [Ziel]"), QString(), QStringLiteral("Freundliche Grüße")}
                                   .join(QLatin1Char('\n')));
    // With a stretch of 1 the editor takes all the height left over, so this tab needs no closing
    // stretch as the others do.
    layout->addWidget(MemoMailText, 1);
    return tab;
}

} // namespace qvn
