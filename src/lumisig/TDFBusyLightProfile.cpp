// The profile editor: the current row's values in the step rows, the steps they make, the
// colour panels and the preview.
#include "lumisig/TDFBusyLight.h"

#include "lumisig/LightPreview.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace lumisig {

namespace {
// The lowest byte is red, the next green and the third blue: 0x0000FF gives pure red and 0xFF0000
// pure blue. Higher bits are dropped.
QColor colourOf(std::uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of colourOf; alpha is lost. Red 255, green 128, blue 0 gives 255 + 128 * 256 =
// 33023.
std::uint32_t valueOf(const QColor& colour) {
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 |
           std::uint32_t(colour.blue()) << 16;
}

// Colour values keep red, green and blue in the three low bytes.
std::uint32_t colourValue(const QString& text) {
    return static_cast<std::uint32_t>(textNumber(text)) & 0xFFFFFF;
}
} // namespace

// The controls take the current row's values; as data-bound controls do, only a row whose
// values changed rebuilds its step, so the trailer stays unbuilt while nothing changes.
void TDFBusyLight::showCurrentRow() {
    // The snapshot has to be taken before the controls are overwritten, as the loop at the end
    // compares against it.
    std::array<QVariantList, Rows> before;
    for (int n = 0; n < Rows; ++n)
        before[n] = rowValues(n);
    // While this is set, JvSpinEdiChange and DBEditChange return at once. Otherwise filling one
    // control would rebuild a step from a mix of old and new values and store it in the table.
    m_loading = true;
    const auto field = [this](int n, int i) {
        return TabLumisig.value(ProfileTable::stepFields(n)[i]).toString();
    };
    DBEdiProfil->setText(TabLumisig.value(QStringLiteral("Profile")).toString());
    for (int n = 0; n < Rows; ++n) {
        DBEdiColor[n]->setText(TabLumisig.cursor() >= 0 ? field(n, 0) : QString());
        JvSpinEdiAn[n]->setValue(timeSeconds(field(n, 1)));
        JvSpinEdiAus[n]->setValue(timeSeconds(field(n, 2)));
        JvSpinEdiRepeat[n]->setValue(textNumber(field(n, 3)));
        JvSpinEdiRington[n]->setValue(textNumber(field(n, 4)));
        JvSpinEdiVol[n]->setValue(textNumber(field(n, 5)));
        JvSpinEdiJump[n]->setValue(textNumber(field(n, 6)));
    }
    m_loading = false;
    // The panels come before the steps: stepSettings falls back on m_panelColour when a colour
    // text is empty, and would otherwise still find the previous row's colour there.
    paintPanels();
    for (int n = 0; n < Rows; ++n)
        if (rowValues(n) != before[n])
            rebuildStep(n);
}

// Reads what the controls hold after their own rounding and range limits, not the table's values.
QVariantList TDFBusyLight::rowValues(int n) const {
    return {DBEdiColor[n]->text(),       JvSpinEdiAn[n]->value(),      JvSpinEdiAus[n]->value(),
            JvSpinEdiRepeat[n]->value(), JvSpinEdiRington[n]->value(), JvSpinEdiVol[n]->value(),
            JvSpinEdiJump[n]->value()};
}

StepSettings TDFBusyLight::stepSettings(int n) const {
    StepSettings s;
    s.nextStep = JvSpinEdiJump[n]->value();
    s.repeats = JvSpinEdiRepeat[n]->value();
    // An empty colour text takes the colour last painted on the row's panel.
    s.colour =
        DBEdiColor[n]->text().isEmpty() ? m_panelColour[n] : colourValue(DBEdiColor[n]->text());
    s.onTenths = timeTenths(JvSpinEdiAn[n]->text());
    s.offTenths = timeTenths(JvSpinEdiAus[n]->text());
    s.ringTone = JvSpinEdiRington[n]->value();
    s.volume = JvSpinEdiVol[n]->value();
    return s;
}

void TDFBusyLight::rebuildStep(int n) {
    // The step is rebuilt first, because both labels below read their bytes from m_buffer.
    m_buffer.rebuildStep(n, stepSettings(n));
    LabelHex[n]->setText(hexText(m_buffer.step(n)));
    LabelHexAdd->setText(hexText(m_buffer.trailer()));
    updatePreview();
}

// Hands over the settings of all rows, read afresh from the controls, even when only one step
// changed.
void TDFBusyLight::updatePreview() {
    std::array<StepSettings, Rows> steps;
    for (int n = 0; n < Rows; ++n)
        steps[n] = stepSettings(n);
    Preview->setSteps(steps);
}

void TDFBusyLight::paintPanels() {
    for (int n = 0; n < Rows; ++n)
        paintPanel(n, TabLumisig.isOpen() ? colourValue(DBEdiColor[n]->text()) : 0);
}

void TDFBusyLight::paintPanel(int n, std::uint32_t colour) {
    // Remembered as the fallback colour of stepSettings and as the starting colour of the chooser
    // in PanelClick.
    m_panelColour[n] = colour;
    const QColor c = colourOf(colour);
    const QColor text = colour == 0 ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    Panel[n]->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; "
                                           "border: 1px solid #808080; padding: 2px; }")
                                .arg(c.name(), text.name()));
    Panel[n]->setProperty("colour", c);
}

// A chosen colour is stored for all seven rows at once.
void TDFBusyLight::PanelClick(int n) {
    const std::optional<QColor> chosen = chooseColour(colourOf(m_panelColour[n]));
    if (!chosen)
        return;
    // Painting also sets m_panelColour[n], which the text below and the stored values are taken
    // from.
    paintPanel(n, valueOf(*chosen));
    // Keeps DBEditChange quiet during setText; the step is rebuilt once, explicitly, afterwards.
    m_loading = true;
    DBEdiColor[n]->setText(QString::number(m_panelColour[n]));
    m_loading = false;
    rebuildStep(n);
    for (int row = 0; row < Rows; ++row)
        TabLumisig.setValue(ProfileTable::stepFields(row)[0], int(m_panelColour[row]));
}

void TDFBusyLight::JvSpinEdiChange(int n) {
    if (m_loading)
        return;
    rebuildStep(n);
    storeRow(n);
}

// Repaints before rebuilding, so that an emptied colour text finds a current panel colour. Unlike
// JvSpinEdiChange, it does not itself write to the table.
void TDFBusyLight::DBEditChange(int n) {
    if (m_loading)
        return;
    paintPanels();
    rebuildStep(n);
}

// Field 0, the colour, is left out because PanelClick writes it. The indexes 1 to 6 must match
// those showCurrentRow reads.
void TDFBusyLight::storeRow(int n) {
    const QStringList f = ProfileTable::stepFields(n);
    TabLumisig.setValue(f[1], timeText(JvSpinEdiAn[n]->value()));
    TabLumisig.setValue(f[2], timeText(JvSpinEdiAus[n]->value()));
    TabLumisig.setValue(f[3], QString::number(JvSpinEdiRepeat[n]->value()));
    TabLumisig.setValue(f[4], QString::number(JvSpinEdiRington[n]->value()));
    TabLumisig.setValue(f[5], QString::number(JvSpinEdiVol[n]->value()));
    TabLumisig.setValue(f[6], QString::number(JvSpinEdiJump[n]->value()));
}

// The move has to come first, since showCurrentRow reads whichever row the cursor is on
// afterwards.
void TDFBusyLight::navigate(const std::function<void()>& move) {
    move();
    showCurrentRow();
}

} // namespace lumisig
