#include "workspace/program/ui/SettingDlg.h"

#include "platform/ini/IniFile.h"
#include "store/FileHelpers.h"
#include "store/Globals.h"
#include "store/Prompts.h"
#include "store/ui/DialogButtons.h"
#include "workspace/program/MainState.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvanel
{

TSettingDlg *SettingDlg = nullptr;
QString OutputFolder;

bool WriteSettingOptions(IniFile &ini, const ProgramOptions &o)
{
    const QString options = QStringLiteral("OPTIONS");
    bool ok = ini.writeString(options, QStringLiteral("Project folder"), o.projectFolder);
    ok = ini.writeString(options, QStringLiteral("Output folder"), o.outputFolder) && ok;
    ok = ini.writeInteger(options, QStringLiteral("Precision"), o.precision) && ok;
    ok = ini.writeBool(options, QStringLiteral("Date Backup"), o.dateBackup) && ok;
    ok = ini.writeBool(options, QStringLiteral("Cycle color"), o.cycleColor) && ok;
    ok = ini.writeBool(options, QStringLiteral("Display startup"), o.displayStartup) && ok;
    return ok;
}

void ApplyDialogFolders()
{
    if (SettingDlg)
        SettingDlg->StoreTo(ProgramSettings);
    ProjectFolder = WithTrailingSlash(ProgramSettings.projectFolder);
    OutputFolder = WithTrailingSlash(ProgramSettings.outputFolder);
}

TSettingDlg::TSettingDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingDlg"));
    auto *layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *backup = new QVBoxLayout(GroupBox1);
    AddDateToBackup = new QCheckBox(GroupBox1);
    AddDateToBackup->setObjectName(QStringLiteral("AddDateToBackup"));
    backup->addWidget(AddDateToBackup);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *folders = new QGridLayout(GroupBox2);
    auto folderRow = [this, folders](int row, const char *labelName, QLineEdit *&edit, const char *editName,
                                     QPushButton *&browse, const char *browseName) {
        auto *label = new QLabel(GroupBox2);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(GroupBox2);
        edit->setObjectName(QLatin1String(editName));
        edit->setMinimumWidth(280);
        label->setBuddy(edit);
        browse = new QPushButton(QStringLiteral("..."), GroupBox2);
        browse->setObjectName(QLatin1String(browseName));
        browse->setFixedWidth(32);
        folders->addWidget(label, row, 0);
        folders->addWidget(edit, row, 1);
        folders->addWidget(browse, row, 2);
    };
    folderRow(0, "ProjectLabel", ProjectDir, "ProjectDir", ProjectDirBtn, "ProjectDirBtn");
    folderRow(1, "OutputLabel", OutputDir, "OutputDir", OutputDirBtn, "OutputDirBtn");
    layout->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto *misc = new QVBoxLayout(GroupBox3);
    auto *precisionRow = new QHBoxLayout;
    precisionRow->setSpacing(4); // the spin box stands 4 pixels right of its label
    PrecisionLabel = new QLabel(GroupBox3);
    PrecisionLabel->setObjectName(QStringLiteral("PrecisionLabel"));
    Precision = new QSpinBox(GroupBox3);
    Precision->setObjectName(QStringLiteral("Precision"));
    Precision->setRange(1, 5);
    Precision->setValue(1);
    PrecisionLabel->setBuddy(Precision);
    precisionRow->addWidget(PrecisionLabel);
    precisionRow->addWidget(Precision);
    precisionRow->addStretch(1);
    misc->addLayout(precisionRow);
    NewColor = new QCheckBox(GroupBox3);
    NewColor->setObjectName(QStringLiteral("NewColor"));
    misc->addWidget(NewColor);
    DisplayStartup = new QCheckBox(GroupBox3);
    DisplayStartup->setObjectName(QStringLiteral("DisplayStartup"));
    DisplayStartup->setChecked(true);
    misc->addWidget(DisplayStartup);
    layout->addWidget(GroupBox3);

    layout->addStretch(1);
    layout->addLayout(MakeOkCancelRow(this, ElPopupButton1, QStringLiteral("ElPopupButton1"), ElPopupButton2,
                                      QStringLiteral("ElPopupButton2")));
    ElPopupButton1->setDefault(true);
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ProjectDirBtn, &QPushButton::clicked, this, &TSettingDlg::ProjectDirBtnClick);
    connect(OutputDirBtn, &QPushButton::clicked, this, &TSettingDlg::OutputDirBtnClick);
    retranslateUi();
}

TSettingDlg::~TSettingDlg()
{
    if (SettingDlg == this)
        SettingDlg = nullptr;
}

void TSettingDlg::retranslateUi()
{
    setWindowTitle(tr("Program settings"));
    GroupBox1->setTitle(tr("Backup"));
    AddDateToBackup->setText(tr("Add current date to suggested backup name"));
    GroupBox2->setTitle(tr("Default folders"));
    findChild<QLabel *>(QStringLiteral("ProjectLabel"))->setText(tr("Project:"));
    findChild<QLabel *>(QStringLiteral("OutputLabel"))->setText(tr("Output:"));
    ProjectDirBtn->setToolTip(tr("Browse system for default project folder"));
    OutputDirBtn->setToolTip(tr("Browse disk for default output folder"));
    GroupBox3->setTitle(tr("Miscellaneous"));
    PrecisionLabel->setText(tr("Percentage decimal places:"));
    NewColor->setText(tr("Assign next color to new code"));
    DisplayStartup->setText(tr("Display startup dialog"));
    ElPopupButton1->setText(tr("Ok"));
    ElPopupButton2->setText(tr("Cancel"));
}

void TSettingDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TSettingDlg::LoadFrom(const ProgramOptions &o)
{
    ProjectDir->setText(o.projectFolder);
    OutputDir->setText(o.outputFolder);
    Precision->setValue(o.precision);
    AddDateToBackup->setChecked(o.dateBackup);
    NewColor->setChecked(o.cycleColor);
    DisplayStartup->setChecked(o.displayStartup);
}

void TSettingDlg::StoreTo(ProgramOptions &o) const
{
    o.projectFolder = ProjectDir->text();
    o.outputFolder = OutputDir->text();
    o.precision = Precision->value();
    o.dateBackup = AddDateToBackup->isChecked();
    o.cycleColor = NewColor->isChecked();
    o.displayStartup = DisplayStartup->isChecked();
}

void TSettingDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TSettingDlg::FormActivate()
{
    m_snapshot.projectFolder = ProjectDir->text();
    m_snapshot.outputFolder = OutputDir->text();
    m_snapshot.precision = Precision->value();
    m_snapshot.dateBackup = AddDateToBackup->isChecked();
    m_snapshot.cycleColor = NewColor->isChecked();
}

void TSettingDlg::ElPopupButton2Click()
{
    ProjectDir->setText(m_snapshot.projectFolder);
    OutputDir->setText(m_snapshot.outputFolder);
    Precision->setValue(m_snapshot.precision);
    AddDateToBackup->setChecked(m_snapshot.dateBackup);
    NewColor->setChecked(m_snapshot.cycleColor);
}

void TSettingDlg::reject()
{
    // Cancel, Esc and the window's close box all put the snapshot back.
    ElPopupButton2Click();
    QDialog::reject();
}

void TSettingDlg::ProjectDirBtnClick()
{
    const QString folder = Prompts::instance().folderName(tr("Project Folder"), ProjectDir->text());
    if (!folder.isEmpty())
        ProjectDir->setText(QDir::toNativeSeparators(folder));
}

void TSettingDlg::OutputDirBtnClick()
{
    const QString folder = Prompts::instance().folderName(tr("Output Folder"), OutputDir->text());
    if (!folder.isEmpty())
        OutputDir->setText(QDir::toNativeSeparators(folder));
}

} // namespace corvanel
