#pragma once
// The rotary knob's rules, without a widget: the dial runs from 240 degrees at the minimum
// clockwise over 300 degrees to -60 at the maximum (angles counter-clockwise from the right).

namespace corvanel
{

struct KnobState {
    int min = 0, max = 127, position = 0;
    int pageSize = 10;

    // 300 / (max - min), 0 when they are equal.
    double Scale() const;
    // The pointer's angle at the position, rounded.
    int PointerAngle() const;
    // The position a mouse angle stands for (the minimum when the scale is 0).
    int PositionAt(int angle) const;
    // Stores a position (and new limits): kept within [min, max] when the scale is 0 or more;
    // when max is below min a position above min becomes max and one below max becomes min.
    void Set(int newPosition, int newMin, int newMax);
    void SetPosition(int newPosition) { Set(newPosition, min, max); }
};

// The mouse angle at (x, y) around the centre (cx, cy): 90 straight above, 240 straight below,
// otherwise the arc tangent (plus 180 left of the centre); angles in (240, 270] become 240, those
// below -60 become -60.
int KnobMouseAngle(int x, int y, int cx, int cy);

enum class KnobKey { PageUp, PageDown, End, Home, Left, Down, Up, Right };
// The position a key moves to.
int KnobKeyPosition(const KnobState &knob, KnobKey key);

} // namespace corvanel
