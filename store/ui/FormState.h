#pragma once
// A window's placement and the values of its marked controls, kept per window name in the
// program settings file. A control is marked by the property SaveStateProperty set to true.
// Kept: check boxes and radio buttons (checked), combo boxes (item index), spin boxes (value),
// and radio groups: a QGroupBox whose index is that of its checked radio button.

#include <QWidget>

namespace corvanel
{

inline constexpr const char *SaveStateProperty = "saveState";

// Marks a control for SaveFormState/RestoreFormState.
void MarkForState(QWidget *control);

void SaveFormState(QWidget *form);
void RestoreFormState(QWidget *form);

} // namespace corvanel
