/*
 * Builds a right-aligned OK/Cancel row whose buttons both belong to the dialog; only Cancel is
 * connected here.
 */
#include "store/base/ui/DialogButtons.h"

namespace corvanel
{

QHBoxLayout *MakeOkCancelRow(QDialog *dialog, QPushButton *&ok, const QString &okName, QPushButton *&cancel,
                             const QString &cancelName)
{
    ok = new QPushButton(dialog);
    ok->setObjectName(okName);
    cancel = new QPushButton(dialog);
    cancel->setObjectName(cancelName);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    // Cancel rejects the dialog; OK stays unconnected for the caller to wire.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace corvanel
