#pragma once
// A window's placement and the values of its marked controls, kept per window name in the
// program settings file. A control is marked by the property SaveStateProperty set to true.
// Kept: check boxes and radio buttons (checked), combo boxes (item index), spin boxes (value),
// and radio groups: a QGroupBox whose index is that of its checked radio button.

#include <QRect>
#include <QWidget>

namespace corvanel
{

inline constexpr const char *SaveStateProperty = "saveState";

// Marks a control for SaveFormState/RestoreFormState.
void MarkForState(QWidget *control);

// A window rectangle read from a settings file, made to fit the area (the screen's available
// part): a size that is not positive takes the fallback, a size larger than the area shrinks to
// it, and the window is moved so that it lies inside.
// The numbers come apart (not as a QRect, whose corners could overflow with such numbers).
QRect FitWindowToArea(int left, int top, int width, int height, const QRect &area, const QSize &fallback);

// The available area of the screen a window rectangle should land on: the screen under its
// centre, else the one it overlaps most, else the primary screen.
QRect ScreenAreaFor(int left, int top, int width, int height);

// Places a window centred over another one that is shown, else centred on its screen, whole on
// that screen in both cases.
void CentreWindow(QWidget *form, const QWidget *over = nullptr);

// The width a window needs to show its whole caption in a title bar: the caption in the bold
// interface font, beside the bar's icon and buttons.
int CaptionWidth(const QString &caption);
// Keeps a window at least as wide as its caption needs (within its screen), so that the title
// bar shows it whole, now and whenever the caption changes.
void KeepRoomForCaption(QWidget *window);

void SaveFormState(QWidget *form);
void RestoreFormState(QWidget *form);

} // namespace corvanel
