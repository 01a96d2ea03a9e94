#pragma once
// The animated rotation of the 3D map: every tick the rotation and the elevation swing a step
// further around their bases, turning back at their limits and drawing a new direction whenever
// a swing comes back to its base.

#include <functional>

namespace corvanel
{

class MapAnimation
{
  public:
    // Starts from the current angles: both steps 0, the rotation limit 13.
    void start(int rotation, int elevation);
    // Takes new bases (after a drag) and clears the steps.
    void rebase(int rotation, int elevation);
    // One tick; coin() draws a new direction (true: increasing).
    void tick(const std::function<bool()> &coin);

    int rotation() const { return m_baseRotation + m_rotationStep; }
    int elevation() const { return m_baseElevation + m_elevationStep; }
    int rotationStep() const { return m_rotationStep; }
    int elevationStep() const { return m_elevationStep; }
    int rotationLimit() const { return m_rotationLimit; }

  private:
    int m_baseRotation = 0, m_baseElevation = 0;
    int m_rotationStep = 0, m_elevationStep = 0;
    int m_rotationLimit = 13;
    bool m_rotationUp = true, m_elevationUp = true;
};

} // namespace corvanel
