#pragma once
// The OK/Cancel row at the bottom of a dialog: two named buttons aligned right, Cancel
// closing the dialog. The caller connects OK and sets which button is the default.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace corvanel
{

QHBoxLayout *MakeOkCancelRow(QDialog *dialog, QPushButton *&ok, const QString &okName, QPushButton *&cancel,
                             const QString &cancelName);

} // namespace corvanel
