#pragma once

#include "lumisig/LightProtocol.h"

#include <QColor>
#include <QList>
#include <array>

namespace lumisig {

// A stretch of time in which the light shows one colour (an invalid colour: dark).
struct LightPhase {
    QColor colour;
    int tenths = 0;
};

// How a profile plays, as a list of phases filling at least `tenths`: each step shows its
// colour for its on time and goes dark for its off time, as often as its repeat count says,
// then continues with its next step; a step without a repeat count plays on and on. A
// program whose steps take no time gives no phases.
QList<LightPhase> lightSequence(const std::array<StepSettings, EditedSteps>& steps, int tenths);

} // namespace lumisig
