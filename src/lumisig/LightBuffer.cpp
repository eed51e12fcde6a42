/*
 * Holds step bytes, trailer and assembled block together; both the constructor and rebuildStep end
 * by assembling the block anew.
 */
#include "lumisig/LightBuffer.h"

namespace lumisig {

LightBuffer::LightBuffer()
    : m_trailer(initialTrailer()) {
    m_block = assembleBlock(m_steps, m_trailer);
}

void LightBuffer::rebuildStep(int n, const StepSettings& settings) {
    m_steps.at(n) = stepBytes(settings);
    const Trailer built = builtTrailer();
    // Only the first six trailer elements are replaced; any later ones keep their initial values.
    for (int i = 0; i < 6; ++i)
        m_trailer[i] = built[i];
    m_block = assembleBlock(m_steps, m_trailer);
}

} // namespace lumisig
