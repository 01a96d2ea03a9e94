/*
 * Builds the start window's widgets in code and carries out its choices as the main window's
 * actions, found by object name through TMain::Command, so the dialog itself never opens a
 * project. The recent menu is rebuilt on every non-spontaneous show from the main window's list.
 * Its entries trigger the main window's MRU actions by position. The check box writes the start-up
 * option to the program settings file at once.
 */
#include "workspace/main/ui/IntroScreen.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"
#include "store/base/Guard.h"
#include "store/base/Prompts.h"
#include "store/base/ui/FormState.h"
#include "workspace/main/ui/Main.h"
#include "workspace/program/ProgramOptions.h"
#include "workspace/program/ui/SettingDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace corvanel
{

TIntroScreen *IntroScreen = nullptr;

TIntroScreen::TIntroScreen(TMain *main)
    : QDialog(main, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_main(main)
{
    setObjectName(QStringLiteral("IntroScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // Each button is created and kept from becoming the default, so Enter does not press it. It is
    // added to the layout in call order.
    auto button = [this, layout](QPushButton *&b, const char *name) {
        b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 16px;"));
        layout->addWidget(b);
    };
    button(CreateBtn, "CreateBtn");
    button(OpenBtn, "OpenBtn");
    button(ReopenBtn, "ReopenBtn");
    // The menu is owned by the button, which drops it down.
    RecentMenu = new QMenu(ReopenBtn);
    RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    ReopenBtn->setMenu(RecentMenu);
    Show = new QCheckBox(this);
    Show->setObjectName(QStringLiteral("Show"));
    layout->addWidget(Show);
    ElPopupButton2 = new QPushButton(this);
    ElPopupButton2->setObjectName(QStringLiteral("ElPopupButton2"));
    ElPopupButton2->setAutoDefault(false);
    layout->addWidget(ElPopupButton2, 0, Qt::AlignRight);

    connect(CreateBtn, &QPushButton::clicked, this, &TIntroScreen::CreateBtnClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TIntroScreen::OpenBtnClick);
    connect(ElPopupButton2, &QPushButton::clicked, this, &TIntroScreen::ElPopupButton2Click);
    connect(Show, &QCheckBox::clicked, this, &TIntroScreen::ShowClick);
    retranslateUi();
    // FormCreate runs only once the connections and texts exist.
    RunGuarded(QStringLiteral("IntroScreen"), QStringLiteral("FormCreate"), [this] { FormCreate(); });
}

TIntroScreen::~TIntroScreen()
{
    if (IntroScreen == this)
        IntroScreen = nullptr;
}

void TIntroScreen::retranslateUi()
{
    setWindowTitle(QString()); // the start window has no caption
    CreateBtn->setText(tr("Create a new project"));
    OpenBtn->setText(tr("Open an existing project"));
    ReopenBtn->setText(tr("Re-open a recently opened project"));
    ElPopupButton2->setText(tr("Close"));
    Show->setText(tr("Don't show this dialog in the future"));
}

void TIntroScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TIntroScreen::FormCreate()
{
    // No control is active at first: a key press does not start a command.
    setFocusPolicy(Qt::StrongFocus);
    // The dialog takes the focus itself rather than giving it to its first button.
    setFocus();
}

void TIntroScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on its screen (the main window's, which may not have its full size yet).
    CentreWindow(this);
    // Only shows the program asks for rebuild the menu, not ones the window system sends, such as
    // when the window is restored.
    if (!event->spontaneous())
        FormActivate();
}

void TIntroScreen::FormActivate()
{
    // clear deletes the old actions and, with them, their connections to RecentClick.
    RecentMenu->clear();
    const QStringList &paths = m_main->RecentList().paths();
    for (int i = 0; i < paths.size(); ++i) {
        QAction *action = RecentMenu->addAction(paths.at(i));
        action->setObjectName(QStringLiteral("Recent%1").arg(i + 1));
        // The index is kept, not the path: RecentClick triggers MRU with index + 1, the main
        // window's entry at the same position.
        connect(action, &QAction::triggered, this, [this, i] { RecentClick(i); });
    }
    ReopenBtn->setEnabled(!paths.isEmpty());
}

void TIntroScreen::CreateBtnClick()
{
    // The start window is hidden and, through processEvents, taken off the screen before the
    // new-project command starts.
    hide();
    QCoreApplication::processEvents();
    if (QAction *command = m_main->Command(QStringLiteral("Newproject1")))
        command->trigger();
    // The start window closes whether a project was created or not.
    done(QDialog::Accepted);
}

void TIntroScreen::OpenBtnClick()
{
    QCoreApplication::processEvents();
    // Unlike Create, this leaves the start window visible while the open dialog runs.
    if (QAction *command = m_main->Command(QStringLiteral("Open1")))
        command->trigger();
    // Without an open project (the open dialog was cancelled) the start window stays.
    if (!ProjectFileName.isEmpty())
        done(QDialog::Accepted);
}

void TIntroScreen::RecentClick(int index)
{
    // The dialog is closed first so that its exec returns before the project opens. A missing MRU
    // action triggers nothing.
    done(QDialog::Accepted);
    QCoreApplication::processEvents();
    if (QAction *command = m_main->Command(QStringLiteral("MRU%1").arg(index + 1)))
        command->trigger();
}

void TIntroScreen::ElPopupButton2Click()
{
    done(QDialog::Rejected);
}

void TIntroScreen::ShowClick()
{
    // Checked means the window is not wanted, so the setting is the opposite of the box.
    const bool display = !Show->isChecked();
    ProgramSettings.displayStartup = display;
    if (SettingDlg)
        SettingDlg->DisplayStartup->setChecked(display);
    IniFile ini = ProgramSettingsIni();
    // The setting is saved now, not when the program ends; a failure message names the settings
    // file.
    if (!ini.writeBool(QStringLiteral("OPTIONS"), QStringLiteral("Display startup"), display))
        ShowErrorBox(tr("The program settings could not be saved to %1").arg(ProgramIniFile));
}

} // namespace corvanel
