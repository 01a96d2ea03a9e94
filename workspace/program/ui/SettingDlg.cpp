/*
 * Provides the program settings dialog, the global pointer to it, and helpers that move options
 * between the dialog, ProgramSettings and the program settings file. LoadFrom fills the controls
 * from a ProgramOptions and StoreTo copies them back. WriteSettingOptions saves such a set under
 * [OPTIONS], and ApplyDialogFolders refreshes the folder globals from it. Each show made by the
 * program takes a snapshot of the controls, and any reject writes the snapshotted values back. The
 * widgets are built in code with object names, and retranslateUi uses some of those names to find
 * its labels again.
 */
#include "workspace/program/ui/SettingDlg.h"

#include "platform/ini/IniFile.h"
#include "store/base/FileHelpers.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/DialogButtons.h"
#include "workspace/program/MainState.h"
#include "workspace/program/SiblingPrograms.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvanel
{

// ApplyDialogFolders reads this pointer, and the destructor clears it only when it points at the
// dialog being destroyed.
TSettingDlg *SettingDlg = nullptr;
// Set by ApplyDialogFolders from ProgramSettings.outputFolder, passed through WithTrailingSlash.
QString OutputFolder;

bool WriteSettingOptions(IniFile &ini, const ProgramOptions &o)
{
    const QString options = QStringLiteral("OPTIONS");
    // Each write is called before the && ok test, so one failed key does not skip the later ones;
    // the result is false if any write failed.
    bool ok = ini.writeString(options, QStringLiteral("Project folder"), o.projectFolder);
    ok = ini.writeString(options, QStringLiteral("Output folder"), o.outputFolder) && ok;
    ok = ini.writeInteger(options, QStringLiteral("Precision"), o.precision) && ok;
    ok = ini.writeBool(options, QStringLiteral("Date Backup"), o.dateBackup) && ok;
    ok = ini.writeBool(options, QStringLiteral("Cycle color"), o.cycleColor) && ok;
    ok = ini.writeBool(options, QStringLiteral("Display startup"), o.displayStartup) && ok;
    ok = ini.writeString(options, QStringLiteral("Lexorn program"), o.lexornProgram) && ok;
    ok = ini.writeString(options, QStringLiteral("Numbrix program"), o.numbrixProgram) && ok;
    return ok;
}

void ApplyDialogFolders()
{
    // With a dialog alive, its controls are copied into ProgramSettings first, so both folder
    // globals come from what the dialog currently shows.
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
    // A label, a path box and its browse button on one row of a group's grid.
    auto pathRow = [](QGroupBox *group, QGridLayout *grid, int row, const char *labelName, QLineEdit *&edit,
                      const char *editName, QToolButton *&browse, const char *browseName) {
        // retranslateUi finds this label again by its object name, so a name changed here must be
        // changed there too.
        auto *label = new QLabel(group);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(editName));
        edit->setMinimumWidth(280);
        // setBuddy makes the label's mnemonic move focus into the box.
        label->setBuddy(edit);
        // A small button beside the box, as wide as its text asks.
        browse = new QToolButton(group);
        browse->setText(QStringLiteral("..."));
        browse->setObjectName(QLatin1String(browseName));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
    };
    // Rows 0 and 1 of the folder grid; the same helper builds the two program rows of GroupBox4.
    pathRow(GroupBox2, folders, 0, "ProjectLabel", ProjectDir, "ProjectDir", ProjectDirBtn, "ProjectDirBtn");
    pathRow(GroupBox2, folders, 1, "OutputLabel", OutputDir, "OutputDir", OutputDirBtn, "OutputDirBtn");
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
    // The range is 1 to 5 decimal places; QSpinBox clamps anything outside it, so a stored 7 from
    // LoadFrom shows as 5.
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
    // Checked until LoadFrom sets the stored value.
    DisplayStartup->setChecked(true);
    misc->addWidget(DisplayStartup);
    layout->addWidget(GroupBox3);

    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *programs = new QGridLayout(GroupBox4);
    pathRow(GroupBox4, programs, 0, "LexornLabel", LexornProgram, "LexornProgram", LexornProgramBtn,
            "LexornProgramBtn");
    pathRow(GroupBox4, programs, 1, "NumbrixLabel", NumbrixProgram, "NumbrixProgram", NumbrixProgramBtn,
            "NumbrixProgramBtn");
    layout->addWidget(GroupBox4);

    layout->addStretch(1);
    layout->addLayout(MakeOkCancelRow(this, ElPopupButton1, QStringLiteral("ElPopupButton1"), ElPopupButton2,
                                      QStringLiteral("ElPopupButton2")));
    ElPopupButton1->setDefault(true);
    // Accepting copies nothing out of the controls; StoreTo and ApplyDialogFolders do that.
    connect(ElPopupButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ProjectDirBtn, &QToolButton::clicked, this, &TSettingDlg::ProjectDirBtnClick);
    connect(OutputDirBtn, &QToolButton::clicked, this, &TSettingDlg::OutputDirBtnClick);
    connect(LexornProgramBtn, &QToolButton::clicked, this, &TSettingDlg::LexornProgramBtnClick);
    connect(NumbrixProgramBtn, &QToolButton::clicked, this, &TSettingDlg::NumbrixProgramBtnClick);
    // Called last, once every widget it names or looks up exists.
    retranslateUi();
}

TSettingDlg::~TSettingDlg()
{
    // The global may point at another instance by now, so it is cleared only when it still points
    // at this one.
    if (SettingDlg == this)
        SettingDlg = nullptr;
}

void TSettingDlg::retranslateUi()
{
    setWindowTitle(tr("Program settings"));
    GroupBox1->setTitle(tr("Backup"));
    AddDateToBackup->setText(tr("Add current date to suggested backup name"));
    GroupBox2->setTitle(tr("Default folders"));
    // The labels made by pathRow have no member; they are found by the object names given in the
    // constructor.
    findChild<QLabel *>(QStringLiteral("ProjectLabel"))->setText(tr("Project:"));
    findChild<QLabel *>(QStringLiteral("OutputLabel"))->setText(tr("Output:"));
    ProjectDirBtn->setToolTip(tr("Browse system for default project folder"));
    OutputDirBtn->setToolTip(tr("Browse disk for default output folder"));
    GroupBox3->setTitle(tr("Miscellaneous"));
    PrecisionLabel->setText(tr("Percentage decimal places:"));
    NewColor->setText(tr("Assign next color to new code"));
    DisplayStartup->setText(tr("Display startup dialog"));
    GroupBox4->setTitle(tr("Programs"));
    findChild<QLabel *>(QStringLiteral("LexornLabel"))->setText(tr("Lexorn program:"));
    findChild<QLabel *>(QStringLiteral("NumbrixLabel"))->setText(tr("Numbrix program:"));
    LexornProgramBtn->setToolTip(tr("Browse disk for the Lexorn program"));
    NumbrixProgramBtn->setToolTip(tr("Browse disk for the Numbrix program"));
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
    LexornProgram->setText(o.lexornProgram);
    NumbrixProgram->setText(o.numbrixProgram);
    // An empty box: the program is looked for at its default place, which the box shows greyed.
    LexornProgram->setPlaceholderText(
        QDir::toNativeSeparators(DefaultSiblingProgramPath(SiblingProgram::ContentAnalysis)));
    NumbrixProgram->setPlaceholderText(
        QDir::toNativeSeparators(DefaultSiblingProgramPath(SiblingProgram::Statistics)));
}

void TSettingDlg::StoreTo(ProgramOptions &o) const
{
    // The folder texts are copied exactly as typed, but the two program paths are trimmed. A path
    // made only of spaces is therefore stored empty, and the default program location then
    // applies.
    o.projectFolder = ProjectDir->text();
    o.outputFolder = OutputDir->text();
    o.precision = Precision->value();
    o.dateBackup = AddDateToBackup->isChecked();
    o.cycleColor = NewColor->isChecked();
    o.displayStartup = DisplayStartup->isChecked();
    o.lexornProgram = LexornProgram->text().trimmed();
    o.numbrixProgram = NumbrixProgram->text().trimmed();
}

void TSettingDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show made by the program takes a new snapshot; a window-system show, such as a
    // restore from minimised, keeps the one taken when the dialog opened.
    if (!event->spontaneous())
        FormActivate();
}

void TSettingDlg::FormActivate()
{
    // Records exactly the values that ElPopupButton2Click writes back.
    m_snapshot.projectFolder = ProjectDir->text();
    m_snapshot.outputFolder = OutputDir->text();
    m_snapshot.precision = Precision->value();
    m_snapshot.dateBackup = AddDateToBackup->isChecked();
    m_snapshot.cycleColor = NewColor->isChecked();
    m_snapshot.lexornProgram = LexornProgram->text();
    m_snapshot.numbrixProgram = NumbrixProgram->text();
}

// Puts the values from the last FormActivate back into the controls; ProgramSettings is not
// touched.
void TSettingDlg::ElPopupButton2Click()
{
    ProjectDir->setText(m_snapshot.projectFolder);
    OutputDir->setText(m_snapshot.outputFolder);
    Precision->setValue(m_snapshot.precision);
    AddDateToBackup->setChecked(m_snapshot.dateBackup);
    NewColor->setChecked(m_snapshot.cycleColor);
    LexornProgram->setText(m_snapshot.lexornProgram);
    NumbrixProgram->setText(m_snapshot.numbrixProgram);
}

void TSettingDlg::reject()
{
    // Cancel, Esc and the window's close box all put the snapshot back.
    ElPopupButton2Click();
    // The controls are restored before the base reject, so they already show the old values when
    // the dialog reports its rejection.
    QDialog::reject();
}

void TSettingDlg::ProjectDirBtnClick()
{
    // The folder prompt opens at whatever path the box holds now.
    const QString folder = Prompts::instance().folderName(tr("Project Folder"), ProjectDir->text());
    // An empty result means the prompt was cancelled, and the box keeps its text.
    if (!folder.isEmpty())
        ProjectDir->setText(QDir::toNativeSeparators(folder));
}

void TSettingDlg::OutputDirBtnClick()
{
    const QString folder = Prompts::instance().folderName(tr("Output Folder"), OutputDir->text());
    if (!folder.isEmpty())
        OutputDir->setText(QDir::toNativeSeparators(folder));
}

namespace
{

// A program file chosen on disk, starting in the folder of the box's path (the program folder
// when the box is empty); empty when the user cancelled.
QString browseProgram(const QString &caption, const QString &current, const QString &allFiles)
{
    // For a box holding C:\Tools\x.exe the prompt opens in C:/Tools; a relative path is resolved
    // against the working folder by QFileInfo.
    const QString folder = current.isEmpty() ? ProgramFolder : QFileInfo(current).absolutePath();
    // The filter, for example "All files (*)", shows every file whatever its extension.
    return Prompts::instance().openFileName(caption, folder, allFiles + QStringLiteral(" (*)"));
}

} // namespace

void TSettingDlg::LexornProgramBtnClick()
{
    // A cancelled browse returns empty and leaves the box as it was; a chosen file is shown with
    // native separators.
    const QString file = browseProgram(tr("Lexorn program"), LexornProgram->text(), tr("All files"));
    if (!file.isEmpty())
        LexornProgram->setText(QDir::toNativeSeparators(file));
}

void TSettingDlg::NumbrixProgramBtnClick()
{
    const QString file = browseProgram(tr("Numbrix program"), NumbrixProgram->text(), tr("All files"));
    if (!file.isEmpty())
        NumbrixProgram->setText(QDir::toNativeSeparators(file));
}

} // namespace corvanel
