#pragma once

#include "lumisig/LightBuffer.h"
#include "lumisig/ProfileTable.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace lumisig {

class HidBus;
class LightDevices;
class LightPreview;
class TDFBuLiChk;

// The light's owner and, when shown, the profile editor: the profiles of the table "Lumisig"
// with their seven steps, the step bytes they make, the device list and the log window.
// Closing it only hides it; the library frees it.
class TDFBusyLight : public QDialog {
    Q_OBJECT
public:
    static constexpr int Rows = EditedSteps;

    explicit TDFBusyLight(std::unique_ptr<HidBus> bus);
    ~TDFBusyLight() override;

    // Opens the profile table of the SQL connection `connectionName` when it has one, shows
    // its first profile and looks for the light.
    void start(const QString& connectionName);

    // Moves to the profile and writes its block: 0, -2 table not open, -3 no such profile.
    int writeProfile(const QString& name);
    // Writes the keep-alive block.
    void keepAlive();
    // The light's position in the device list once it is active, else -1.
    int status() const;

    const LightBuffer& buffer() const { return m_buffer; }
    ProfileTable& table() { return TabLumisig; }
    LightDevices& devices() { return *m_devices; }
    QPointer<TDFBuLiChk> logWindow() const { return m_log; }
    // Asks for a colour (the colour dialog); tests replace it.
    std::function<std::optional<QColor>(const QColor&)> chooseColour;

    // Profile page.
    QTabWidget* PCBusyLight;
    QLineEdit* DBEdiProfil;
    std::array<QPushButton*, Rows> Panel{};
    std::array<QLineEdit*, Rows> DBEdiColor{};
    std::array<QDoubleSpinBox*, Rows> JvSpinEdiAn{};
    std::array<QDoubleSpinBox*, Rows> JvSpinEdiAus{};
    std::array<QSpinBox*, Rows> JvSpinEdiRepeat{};
    std::array<QSpinBox*, Rows> JvSpinEdiRington{};
    std::array<QSpinBox*, Rows> JvSpinEdiVol{};
    std::array<QSpinBox*, Rows> JvSpinEdiJump{};
    std::array<QLabel*, Rows> LabelHex{};
    QLabel* LabelHexAdd;
    QPushButton* ButWriteBL;
    LightPreview* Preview;
    // Device page.
    QListWidget* DevListBox;
    QLabel *LabVendorName, *LabProductName, *LabSerialNo, *LabVid, *LabPid, *LabVersion;
    QLabel *LabInputLength, *LabOutputLength, *LabFeatureLength;
    QListWidget* ListStrings;
    QListWidget* ListLanguages;
    QPushButton* ButSelectBL;
    QPushButton* ButActivateBL;
    // Bottom.
    QCheckBox* CBDebugBusyLight;
    QPushButton* ButClose;
    QPushButton* ButCallBack;

Q_SIGNALS:
    void statusReported(int status);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Construction (TDFBusyLightPages.cpp).
    QWidget* buildProfilePage();
    QWidget* buildStepGrid();
    QWidget* buildNavigator();
    QWidget* buildDevicePage();
    // Profile editing (TDFBusyLightProfile.cpp).
    void showCurrentRow();
    // What row n's controls hold; a new row rebuilds the step only where it differs.
    QVariantList rowValues(int n) const;
    void rebuildStep(int n);
    StepSettings stepSettings(int n) const;
    void paintPanels();
    void paintPanel(int n, std::uint32_t colour);
    void PanelClick(int n);
    void JvSpinEdiChange(int n);
    void DBEditChange(int n);
    void storeRow(int n);
    void navigate(const std::function<void()>& move);
    void updatePreview();
    void ButWriteBLClick();
    void ButCloseClick();
    // Devices and log (TDFBusyLightDevice.cpp).
    void connectDevices();
    void showDeviceList();
    void DevListBoxClick();
    void selectLight();
    void ButActivateBLClick();
    void CBDebugBusyLightClick();
    void log(const QString& event, const QString& detail);
    void writeBlock(const Block& block);

    LightBuffer m_buffer;
    ProfileTable TabLumisig;
    LightDevices* m_devices;
    QPointer<TDFBuLiChk> m_log;
    std::array<std::uint32_t, Rows> m_panelColour{};
    bool m_loading = false;
};

} // namespace lumisig
