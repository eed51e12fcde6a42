#pragma once

#include "lumisig/LightProtocol.h"

namespace lumisig {

// The steps a profile was last built into, the trailer and the output block made of them.
class LightBuffer {
public:
    LightBuffer();

    // Rebuilds step `n` (0 to 6): the trailer becomes the built one and the block is assembled.
    void rebuildStep(int n, const StepSettings& settings);
    const StepBytes& step(int n) const { return m_steps.at(n); }
    const Trailer& trailer() const { return m_trailer; }
    // The block of the steps as last built.
    const Block& block() const { return m_block; }

private:
    std::array<StepBytes, StepCount> m_steps{};
    Trailer m_trailer;
    Block m_block{};
};

} // namespace lumisig
