#include "analysis/heatmap/ui/HeatmapScaleDlg.h"

#include "analysis/controls/ui/LiveTexts.h"
#include "analysis/controls/ui/NewLabel.h"
#include "analysis/controls/ui/NumEdit.h"
#include "analysis/heatmap/HeatMap.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace corvanel
{

// Builds the scale-limits dialog: two numeric edits held to positive values from 0 to 100, their
// labels, and OK and Cancel. Each caption is set through a LiveTexts lambda, so one translated
// setter holds each text. OK goes through ElPopupButton1Click, which checks the pair and either
// accepts or explains and stays open; Cancel simply rejects.
THeatmapScaleDlg::THeatmapScaleDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HeatmapScaleDlg"));
    KeepRoomForCaption(this);
    auto *texts = new LiveTexts(this);
    texts->add([=, this] { setWindowTitle(tr("Heatmap Scale Limits")); });
    MinLabel = new TNewLabel(this);
    texts->add([=, this] { MinLabel->setText(tr("Minimum value:")); });
    MaxLabel = new TNewLabel(this);
    texts->add([=, this] { MaxLabel->setText(tr("Maximum value:")); });
    FromXEdit = new TNumEdit(this);
    FromXEdit->setObjectName(QStringLiteral("FromXEdit"));
    ToXEdit = new TNumEdit(this);
    ToXEdit->setObjectName(QStringLiteral("ToXEdit"));
    // Both edits share the same rules, so a value such as 150 is out of range in either.
    for (TNumEdit *e : {FromXEdit, ToXEdit}) {
        e->Rules().positiveOnly = true;
        e->Rules().rangeCheck = true;
        e->Rules().rangeMinimum = 0;
        e->Rules().rangeMaximum = 100;
    }
    OkBtn = new QPushButton(this);
    texts->add([=, this] { OkBtn->setText(tr("Ok")); });
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // As the default button, OK also receives Enter, so the limits check cannot be bypassed from
    // the keyboard.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    texts->add([=, this] { CancelBtn->setText(tr("Cancel")); });
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *grid = new QGridLayout;
    grid->addWidget(MinLabel, 0, 0);
    grid->addWidget(FromXEdit, 0, 1);
    grid->addWidget(MaxLabel, 1, 0);
    grid->addWidget(ToXEdit, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &THeatmapScaleDlg::ElPopupButton1Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void THeatmapScaleDlg::ElPopupButton1Click()
{
    // The rule itself is HeatLimitsAcceptable's: 40 and 40 pass, while a minimum of 60 with a
    // maximum of 40 is refused.
    if (!HeatLimitsAcceptable(FromXEdit->Value(), ToXEdit->Value())) {
        Prompts::instance().messageBox(tr("The minimum value must be lower than the maximum value"));
        return;
    }
    accept();
}

} // namespace corvanel
