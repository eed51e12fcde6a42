/*
 * Runs the profile editor dialog and plays profiles on request. The constructor ties the widgets
 * to handlers run through guardedStep(); start() then opens the table, shows its current row and
 * looks for devices. The table holds the profiles, but what is sent comes from m_buffer and passes
 * through writeBlock() to m_devices. Closing only hides the dialog, so it can go on writing
 * afterwards.
 */
#include "lumisig/TDFBusyLight.h"

#include "lumisig/ErrorBox.h"
#include "lumisig/HidBus.h"
#include "lumisig/LightDevices.h"
#include "lumisig/TDFBuLiChk.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumisig {

TDFBusyLight::TDFBusyLight(std::unique_ptr<HidBus> bus)
    : QDialog(nullptr)
    , m_devices(new LightDevices(std::move(bus), this)) {
    setObjectName(QStringLiteral("DFBusyLight"));
    setWindowTitle(QStringLiteral("BusyLight"));
    // A cancelled dialog returns an invalid colour; passing that on as no value keeps it apart
    // from a chosen black.
    chooseColour = [this](const QColor& current) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };
    PCBusyLight = new QTabWidget(this);
    PCBusyLight->setObjectName(QStringLiteral("PCBusyLight"));
    PCBusyLight->addTab(buildProfilePage(), QStringLiteral("Profile"));
    PCBusyLight->addTab(buildDevicePage(), QStringLiteral("Device"));
    CBDebugBusyLight = new QCheckBox(QStringLiteral("Debug"), this);
    CBDebugBusyLight->setObjectName(QStringLiteral("CBDebugBusyLight"));
    ButClose = new QPushButton(QStringLiteral("Schliessen"), this);
    ButClose->setObjectName(QStringLiteral("ButClose"));
    ButCallBack = new QPushButton(QStringLiteral("CallBack"), this);
    ButCallBack->setObjectName(QStringLiteral("ButCallBack"));
    ButCallBack->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CBDebugBusyLight);
    bottom->addStretch();
    bottom->addWidget(ButCallBack);
    bottom->addWidget(ButClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PCBusyLight);
    layout->addLayout(bottom);

    connect(ButClose, &QPushButton::clicked, this,
            [this] { guardedStep([this] { ButCloseClick(); }); });
    connect(ButCallBack, &QPushButton::clicked, this, [this] { Q_EMIT statusReported(7); });
    connect(ButWriteBL, &QPushButton::clicked, this,
            [this] { guardedStep([this] { ButWriteBLClick(); }); });
    connect(CBDebugBusyLight, &QCheckBox::toggled, this,
            [this] { guardedStep([this] { CBDebugBusyLightClick(); }); });
    for (int n = 0; n < Rows; ++n) {
        // The outer lambda copies n because the loop is long over when a signal arrives; the inner
        // [&] relies on guardedStep() running it before it returns.
        connect(Panel[n], &QPushButton::clicked, this,
                [this, n] { guardedStep([&] { PanelClick(n); }); });
        connect(DBEdiColor[n], &QLineEdit::textChanged, this,
                [this, n] { guardedStep([&] { DBEditChange(n); }); });
        const auto changed = [this, n] {
            guardedStep([&] { JvSpinEdiChange(n); });
        };
        for (QDoubleSpinBox* spin : {JvSpinEdiAn[n], JvSpinEdiAus[n]})
            connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
        for (QSpinBox* spin :
             {JvSpinEdiRepeat[n], JvSpinEdiRington[n], JvSpinEdiVol[n], JvSpinEdiJump[n]})
            connect(spin, &QSpinBox::valueChanged, this, changed);
    }
    // textEdited fires for typing only, so filling the field from code does not start an edit. The
    // textChanged and valueChanged signals above fire for changes made by code as well.
    connect(DBEdiProfil, &QLineEdit::textEdited, this, [this](const QString& text) {
        guardedStep([&] { TabLumisig.setValue(QStringLiteral("Profile"), text); });
    });
    connectDevices();
}

void TDFBusyLight::start(const QString& connectionName) {
    // The result is not checked: without the table the dialog still looks for devices, and
    // writeProfile() answers -2.
    guardedStep([&] { TabLumisig.open(connectionName); });
    guardedStep([this] { showCurrentRow(); });
    m_devices->discover();
}

TDFBusyLight::~TDFBusyLight() {
    if (m_log)
        m_log->close();
}

int TDFBusyLight::status() const {
    return m_devices->status();
}

int TDFBusyLight::writeProfile(const QString& name) {
    if (!TabLumisig.isOpen())
        return -2;
    // locate() posts a pending edit and moves the cursor to the profile. showCurrentRow() has to
    // come before the write, which sends m_buffer as it stands. The final 0 means the block was
    // handed on, not that a light took it.
    if (!TabLumisig.locate(name))
        return -3;
    showCurrentRow();
    ButWriteBLClick();
    return 0;
}

void TDFBusyLight::keepAlive() {
    // Leaves m_buffer and setPlaying() alone, so the profile block last passed on as playing is
    // not replaced.
    writeBlock(keepAliveBlock());
}

// The block always reflects the steps as last built, also after a keep-alive.
void TDFBusyLight::ButWriteBLClick() {
    m_devices->setPlaying(m_buffer.block());
    writeBlock(m_buffer.block());
}

void TDFBusyLight::writeBlock(const Block& block) {
    m_devices->write(block);
}

void TDFBusyLight::ButCloseClick() {
    // Posting comes first: if it throws, hide() is skipped and the dialog stays open with its
    // edit.
    TabLumisig.post();
    hide();
}

void TDFBusyLight::closeEvent(QCloseEvent* event) {
    guardedStep([this] { TabLumisig.post(); });
    // Ignoring the event after hiding keeps the dialog from being closed for real, so its table
    // and devices stay in use.
    hide();
    event->ignore();
}

} // namespace lumisig
