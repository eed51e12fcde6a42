// The editor's pages: the profile with its seven step rows, and the device list with details.
#include "lumisig/TDFBusyLight.h"

#include "lumisig/ErrorBox.h"
#include "lumisig/LightPreview.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace lumisig {

namespace {
template <class W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Row indexes count from 0, object names from 1: n = 0 with "Panel" gives "Panel1", although the
// label in the grid says "Step 0:".
QString rowName(const char* base, int n) {
    return QLatin1String(base) + QString::number(n + 1);
}

// Every number a stored field (ten characters) can hold: the step keeps what the light reads
// of it (the low 8 bits of a count, the leading binary digits of a step, tone or volume).
QSpinBox* numberEdit(QWidget* parent, const char* base, int n) {
    auto* spin = named(new QSpinBox(parent), rowName(base, n));
    spin->setRange(0, std::numeric_limits<int>::max());
    // The property holds the same one-based number as the object name, so row 0 has Tag 1; code
    // that reads it has to subtract 1 to index the arrays.
    spin->setProperty("Tag", n + 1);
    return spin;
}

// On and off times: one decimal with a decimal comma, whatever the system's locale.
QDoubleSpinBox* timeEdit(QWidget* parent, const char* base, int n) {
    auto* spin = named(new QDoubleSpinBox(parent), rowName(base, n));
    spin->setLocale(QLocale(QLocale::German, QLocale::Germany));
    spin->setDecimals(1);
    // One arrow click changes the time by a tenth of a second, the unit of onTenths and offTenths
    // in StepSettings: 0,5 stands for 5.
    spin->setSingleStep(0.1);
    spin->setRange(0.0, 99999999.9); // "99999999,9": the ten characters of the field
    spin->setProperty("Tag", n + 1);
    return spin;
}

QLabel* detail(QWidget* parent, const char* name) {
    auto* label = named(new QLabel(parent), QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

// The page and the widgets from buildNavigator() and buildStepGrid() are made without a parent.
// Adding the two to the layout gives them to the page, but the page itself still has to be put
// into a parent by the caller. DBEdiProfil, LabelHexAdd, ButWriteBL and Preview have no value
// before this has run.
QWidget* TDFBusyLight::buildProfilePage() {
    auto* page = named(new QWidget, QStringLiteral("TSProfile"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(buildNavigator());
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Profil:"), page));
    DBEdiProfil = named(new QLineEdit(page), QStringLiteral("DBEdiProfil"));
    DBEdiProfil->setMaxLength(64);
    top->addWidget(DBEdiProfil, 1);
    layout->addLayout(top);
    layout->addWidget(buildStepGrid());
    Preview = named(new LightPreview(page), QStringLiteral("LightPreview"));
    Preview->setToolTip(QStringLiteral("So leuchtet das Profil"));
    layout->addWidget(Preview);
    layout->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Trailer:"), page));
    // Takes the trailer as m_buffer holds it while the page is built; a later change shows only
    // after the label's text is set again.
    LabelHexAdd =
        named(new QLabel(hexText(m_buffer.trailer()), page), QStringLiteral("LabelHexAdd"));
    LabelHexAdd->setFont(QFont(QStringLiteral("monospace")));
    bottom->addWidget(LabelHexAdd);
    bottom->addStretch();
    ButWriteBL =
        named(new QPushButton(QStringLiteral("Write to BL"), page), QStringLiteral("ButWriteBL"));
    ButWriteBL->setToolTip(QStringLiteral("Write Profil to BusyLight"));
    bottom->addWidget(ButWriteBL);
    layout->addLayout(bottom);
    return page;
}

// Row 0 of the grid holds the titles and step n sits in row n + 1, so step 6 is in row 7. Column 0
// has the step's label and columns 1 to 8 its controls. The controls are also kept in arrays under
// n, so that other methods can reach them by step number.
QWidget* TDFBusyLight::buildStepGrid() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    const QStringList titles{QStringLiteral("Sequenzen"),     QStringLiteral("Farbe"),
                             QStringLiteral("An (0.1 Sek.)"), QStringLiteral("Aus (0.1 Sek.)"),
                             QStringLiteral("Wie oft?"),      QStringLiteral("Rufton"),
                             QStringLiteral("Lautstärke"),    QStringLiteral("weiter mit Step"),
                             QStringLiteral("Hexadezimal")};
    for (int c = 0; c < titles.size(); ++c)
        grid->addWidget(new QLabel(titles[c], box), 0, c);
    QFont mono(QStringLiteral("monospace"));
    for (int n = 0; n < Rows; ++n) {
        const int r = n + 1;
        grid->addWidget(new QLabel(QStringLiteral("Step %1:").arg(n), box), r, 0);
        Panel[n] = named(new QPushButton(QStringLiteral("..."), box), rowName("Panel", n));
        Panel[n]->setProperty("Tag", n + 1);
        Panel[n]->setFlat(true);
        Panel[n]->setAutoFillBackground(true);
        Panel[n]->setMinimumWidth(60);
        DBEdiColor[n] = named(new QLineEdit(box), rowName("DBEdiColor", n));
        DBEdiColor[n]->setProperty("Tag", n + 1);
        // The field takes part in no layout. Without hide() it would appear with the box, at its
        // top left corner over the titles.
        DBEdiColor[n]->hide();
        JvSpinEdiAn[n] = timeEdit(box, "JvSpinEdiAn", n);
        JvSpinEdiAus[n] = timeEdit(box, "JvSpinEdiAus", n);
        JvSpinEdiRepeat[n] = numberEdit(box, "JvSpinEdiRepeat", n);
        JvSpinEdiRington[n] = numberEdit(box, "JvSpinEdiRington", n);
        JvSpinEdiVol[n] = numberEdit(box, "JvSpinEdiVol", n);
        JvSpinEdiJump[n] = numberEdit(box, "JvSpinEdiJump", n);
        // Eight zero bytes, the size of StepBytes, stand here until a step's bytes are shown.
        LabelHex[n] = named(new QLabel(QStringLiteral("00 00 00 00 00 00 00 00"), box),
                            rowName("LabelHex", n));
        LabelHex[n]->setFont(mono);
        // The order of this list must match the titles from "Farbe" on: Panel goes to column 1,
        // LabelHex to column 8. The list type is spelled out because pointers to different widget
        // classes give no common type to deduce.
        int c = 1;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 Panel[n], JvSpinEdiAn[n], JvSpinEdiAus[n], JvSpinEdiRepeat[n], JvSpinEdiRington[n],
                 JvSpinEdiVol[n], JvSpinEdiJump[n], LabelHex[n]})
            grid->addWidget(w, r, c++);
    }
    return box;
}

QWidget* TDFBusyLight::buildNavigator() {
    auto* bar = named(new QWidget, QStringLiteral("DBNavigator"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Makes one button whose click hands `move` to navigate(). The click handler copies `move`,
    // since it is called after this function has returned; the references the outer lambda takes
    // are used only while the bar is built.
    const auto add = [&](const char* name, const QString& text, const QString& hint,
                         std::function<void()> move) {
        auto* b = named(new QToolButton(bar), QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this,
                [this, move] { guardedStep([&] { navigate(move); }); });
        row->addWidget(b);
    };
    add("NavFirst", QStringLiteral("|<"), QStringLiteral("Erster Datensatz"),
        [this] { TabLumisig.moveTo(0); });
    // No check for the ends is made here: on the first row this asks for row -1, and moveTo()
    // answers false for a row that does not exist. The same covers ">" on the last row and ">|"
    // with an empty table, which also asks for -1.
    add("NavPrior", QStringLiteral("<"), QStringLiteral("Vorheriger Datensatz"),
        [this] { TabLumisig.moveTo(TabLumisig.cursor() - 1); });
    add("NavNext", QStringLiteral(">"), QStringLiteral("Nächster Datensatz"),
        [this] { TabLumisig.moveTo(TabLumisig.cursor() + 1); });
    add("NavLast", QStringLiteral(">|"), QStringLiteral("Letzter Datensatz"),
        [this] { TabLumisig.moveTo(TabLumisig.rowCount() - 1); });
    add("NavInsert", QStringLiteral("+"), QStringLiteral("Datensatz einfügen"),
        [this] { TabLumisig.append(); });
    add("NavDelete", QStringLiteral("−"), QStringLiteral("Datensatz löschen"),
        [this] { TabLumisig.remove(); });
    add("NavPost", QStringLiteral("✓"), QStringLiteral("Datensatz speichern"),
        [this] { TabLumisig.post(); });
    add("NavCancel", QStringLiteral("✗"), QStringLiteral("Bearbeiten abbrechen"),
        [this] { TabLumisig.cancel(); });
    add("NavRefresh", QStringLiteral("↻"), QStringLiteral("Daten aktualisieren"),
        [this] { TabLumisig.refresh(); });
    return bar;
}

// Creates the controls only; showDeviceList() and DevListBoxClick() fill them. connectDevices()
// connects the list and both buttons, so it has to run after this.
QWidget* TDFBusyLight::buildDevicePage() {
    auto* page = named(new QWidget, QStringLiteral("TSDevice"));
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Verfügbar"), page));
    DevListBox = named(new QListWidget(page), QStringLiteral("DevListBox"));
    left->addWidget(DevListBox, 1);
    auto* buttons = new QHBoxLayout;
    ButSelectBL =
        named(new QPushButton(QStringLiteral("Select BL"), page), QStringLiteral("ButSelectBL"));
    ButSelectBL->setToolTip(QStringLiteral("Select BusyLight"));
    ButActivateBL = named(new QPushButton(QStringLiteral("Activate BL"), page),
                          QStringLiteral("ButActivateBL"));
    ButActivateBL->setToolTip(QStringLiteral("BusyLight aktivieren"));
    // Checkable, because the button both shows and switches the state: a click toggles it first,
    // then ButActivateBLClick() reads the new state to choose between activate() and deactivate().
    ButActivateBL->setCheckable(true);
    buttons->addWidget(ButSelectBL);
    buttons->addWidget(ButActivateBL);
    left->addLayout(buttons);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* details = new QFormLayout;
    // DevListBoxClick() clears and fills these labels and the three length labels by name, so a
    // label added here needs an entry in both places there.
    LabVendorName = detail(page, "LabVendorName");
    LabProductName = detail(page, "LabProductName");
    LabSerialNo = detail(page, "LabSerialNo");
    LabVid = detail(page, "LabVid");
    LabPid = detail(page, "LabPid");
    LabVersion = detail(page, "LabVersion");
    details->addRow(QStringLiteral("Vendor name:"), LabVendorName);
    details->addRow(QStringLiteral("Product name:"), LabProductName);
    details->addRow(QStringLiteral("Serial No:"), LabSerialNo);
    details->addRow(QStringLiteral("VID:"), LabVid);
    details->addRow(QStringLiteral("PID:"), LabPid);
    details->addRow(QStringLiteral("Version:"), LabVersion);
    right->addLayout(details);
    auto* lengths = named(new QGroupBox(QStringLiteral("Report Length"), page),
                          QStringLiteral("GBReportLength"));
    auto* lengthForm = new QFormLayout(lengths);
    // These labels get the group box as parent, since its form lays them out; the lengths appear
    // in hex, so 65 bytes read "0x41".
    LabInputLength = detail(lengths, "LabInputLength");
    LabOutputLength = detail(lengths, "LabOutputLength");
    LabFeatureLength = detail(lengths, "LabFeatureLength");
    lengthForm->addRow(QStringLiteral("Input:"), LabInputLength);
    lengthForm->addRow(QStringLiteral("Output:"), LabOutputLength);
    lengthForm->addRow(QStringLiteral("Feature:"), LabFeatureLength);
    right->addWidget(lengths);
    right->addWidget(new QLabel(QStringLiteral("Strings"), page));
    ListStrings = named(new QListWidget(page), QStringLiteral("ListStrings"));
    right->addWidget(ListStrings);
    right->addWidget(new QLabel(QStringLiteral("Languages"), page));
    ListLanguages = named(new QListWidget(page), QStringLiteral("ListLanguages"));
    right->addWidget(ListLanguages);
    // The same stretch as the left column, so both share extra width equally.
    layout->addLayout(right, 1);
    return page;
}

} // namespace lumisig
