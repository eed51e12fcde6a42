/*
 * Plays a profile without a light, following the steps from step 0. It works from the packed bytes
 * of stepBytes(), so rounding and one-byte limits show up as they are sent.
 */
#include "lumisig/LightSequence.h"

namespace lumisig {

namespace {
QColor shownColour(const StepSettings& step) {
    // The round trip loses a little: 128 becomes 50 percent and comes back as 127.
    const StepBytes b = stepBytes(step);
    // The light's percentages, shown back on the screen's scale.
    return QColor(b[2] * 255 / 100, b[3] * 255 / 100, b[4] * 255 / 100);
}

void add(QList<LightPhase>& phases, const QColor& colour, int tenths) {
    if (tenths <= 0)
        return;
    if (!phases.isEmpty() && phases.last().colour == colour)
        phases.last().tenths += tenths;
    else
        phases << LightPhase{colour, tenths};
}
} // namespace

QList<LightPhase> lightSequence(const std::array<StepSettings, EditedSteps>& steps, int tenths) {
    QList<LightPhase> phases;
    int total = 0;
    int step = 0;
    int idlePasses = 0;
    // There are seven steps, so eight visits in a row that take no time mean a loop that never
    // will; the list then ends early.
    while (total < tenths && idlePasses <= EditedSteps) {
        const StepSettings& s = steps[step];
        const StepBytes b = stepBytes(s);
        const int on = b[5];
        const int off = b[6];
        const int passes = b[1] != 0 && (b[0] & 0x10) ? b[1] : 1;
        idlePasses = on + off == 0 ? idlePasses + 1 : 0;
        for (int i = 0; i < passes && total < tenths; ++i) {
            add(phases, shownColour(s), on);
            add(phases, QColor(), off);
            total += on + off;
        }
        // Next step 7 lies outside the edited steps and is played as step 6.
        if (b[0] & 0x10)
            step = qMin(b[0] & 0x07, EditedSteps - 1);
    }
    return phases;
}

} // namespace lumisig
