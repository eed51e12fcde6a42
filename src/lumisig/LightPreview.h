#pragma once

#include "lumisig/LightSequence.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace lumisig {

// A strip that draws the first seconds of a profile (colours, on and off times) with a lamp
// that plays it, so the profile can be judged without a light.
class LightPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowTenths = 100;

    explicit LightPreview(QWidget* parent = nullptr);
    void setSteps(const std::array<StepSettings, EditedSteps>& steps);
    const QList<LightPhase>& phases() const { return m_phases; }
    // The colour the lamp shows `tenths` into the profile (invalid: dark).
    QColor colourAt(int tenths) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int playedTenths() const;

    QList<LightPhase> m_phases;
    QTimer m_frame;
    QElapsedTimer m_clock;
};

} // namespace lumisig
