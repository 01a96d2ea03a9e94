/*
 * Keeps the two swing counters of the 3D view. start and rebase reset them around base angles.
 * Each tick moves both one step, reverses at a limit and lets coin pick a direction at the base.
 */
#include "analysis/maps/MapAnimation.h"

#include <cstdlib>

namespace corvanel
{

void MapAnimation::start(int rotation, int elevation)
{
    rebase(rotation, elevation);
    m_rotationLimit = 13;
}

void MapAnimation::rebase(int rotation, int elevation)
{
    m_baseRotation = rotation;
    m_baseElevation = elevation;
    m_rotationStep = 0;
    m_elevationStep = 0;
}

void MapAnimation::tick(const std::function<bool()> &coin)
{
    // The first rotation swing turns at 13, and every later one at 25.
    if (std::abs(m_rotationStep) >= m_rotationLimit) {
        m_rotationUp = !m_rotationUp;
        m_rotationLimit = 25;
    }
    m_rotationStep += m_rotationUp ? 1 : -1;
    if (m_rotationStep == 0)
        m_rotationUp = coin();
    if (std::abs(m_elevationStep) >= 25)
        m_elevationUp = !m_elevationUp;
    m_elevationStep += m_elevationUp ? 1 : -1;
    if (m_elevationStep == 0)
        m_elevationUp = coin();
}

} // namespace corvanel
