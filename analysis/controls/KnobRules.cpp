/*
 * Maps knob positions to pointer angles and back, clamps stored positions, turns a mouse point
 * into a dial angle and gives the position each key asks for; Set is where every result is finally
 * clamped.
 */
#include "analysis/controls/KnobRules.h"

#include <cmath>
#include <numbers>

namespace corvanel
{

double KnobState::Scale() const
{
    // The quotient passes through float, so the scale has only single precision; min 0 and max 127
    // give about 2.362 degrees per step.
    return max == min ? 0.0 : double(float(300.0 / (max - min)));
}

int KnobState::PointerAngle() const
{
    // With the default limits, position 0 gives 240 and position 127 gives 240-300=-60.
    return int(std::lround(240 - (position - min) * Scale()));
}

int KnobState::PositionAt(int angle) const
{
    const double s = Scale();
    if (s == 0)
        return min;
    // The inverse of PointerAngle: angle -60 gives min + round(300/s), which is max.
    return min + int(std::lround((240 - angle) / s));
}

void KnobState::Set(int newPosition, int newMin, int newMax)
{
    min = newMin;
    max = newMax;
    if (Scale() >= 0) {
        if (newPosition < min)
            newPosition = min;
        if (newPosition > max)
            newPosition = max;
    } else {
        if (newPosition > min)
            newPosition = max;
        else if (newPosition < max)
            newPosition = min;
    }
    position = newPosition;
}

int KnobMouseAngle(int x, int y, int cx, int cy)
{
    int angle;
    if (x == cx)
        angle = y < cy ? 90 : 240;
    else {
        // atan yields (-90, 90); points left of the centre get 180 added, folded into [0, 360), so
        // atan -45 there becomes 135.
        angle = int(std::lround(std::atan(double(cy - y) / double(x - cx)) * 180 / std::numbers::pi));
        if (x < cx)
            angle = (angle + 540) % 360;
    }
    // Angles just past the minimum, lower left, snap to 240; those past the maximum, lower right,
    // snap to -60.
    if (angle > 240 && angle <= 270)
        angle = 240;
    if (angle < -60)
        angle = -60;
    return angle;
}

int KnobKeyPosition(const KnobState &knob, KnobKey key)
{
    switch (key) {
    case KnobKey::PageUp:
        // Page and step results can leave [min, max]; the caller's Set clamps them.
        return knob.position + knob.pageSize;
    case KnobKey::PageDown:
        return knob.position - knob.pageSize;
    case KnobKey::End:
        return knob.max;
    case KnobKey::Home:
        return knob.min;
    case KnobKey::Left:
    case KnobKey::Down:
        return knob.position - 1;
    case KnobKey::Up:
    case KnobKey::Right:
        return knob.position + 1;
    }
    return knob.position;
}

} // namespace corvanel
