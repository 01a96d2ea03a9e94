/*
 * Keeps one spelling checker for the whole program and offers two windows around it. The checker
 * is created once, loaded from the SPELLING settings on first use, and loaded again after
 * ReloadSpellChecker clears the shared g_loaded flag. The settings window shows those settings and
 * writes them back, then reloads the checker. The check window walks the editor's positioned text
 * and selects each misspelled word in turn, so the user can change it, ignore it, ignore it
 * everywhere, or add it to the personal list. next() must be called to show the first word, and
 * the button handlers use the m_start, m_length and m_word that it leaves.
 */
#include "workspace/document/ui/SpellDialogs.h"

#include "platform/ini/IniFile.h"
#include "platform/richtext/BookmarkDoc.h"
#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"
#include "store/base/Globals.h"
#include "store/base/Prompts.h"
#include "store/base/ui/LanguageTexts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvanel
{

namespace
{

// Every spelling setting is read and written under this one section of the program settings file.
const QString Section = QStringLiteral("SPELLING");

// The personal word list lives beside the program settings file, or in the application data folder
// when no settings file is named; a slash is added only when the folder does not already end in
// one.
QString settingsFolder()
{
    const QString folder =
        ProgramIniFile.isEmpty() ? AppDataFolder : QFileInfo(ProgramIniFile).absolutePath();
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Uses the first of the system dictionary folders, or an empty string when there is none.
QString defaultFolder()
{
    const QStringList system = SpellChecker::systemFolders();
    return system.isEmpty() ? QString() : system.front();
}

// The dictionary is a setting of its own: until one is chosen, English, whatever the language of
// the interface (documents do not change their language with the menus).
QString defaultLanguage(const QString &folder)
{
    // Example: a folder offering de_DE and en_GB has no en_US, so the loop picks en_GB as the
    // first whose name starts with "en". With no English at all, the first offered language is
    // used, and with none an empty string.
    const QStringList offered = SpellChecker::languages(folder);
    const QString wanted = QStringLiteral("en_US");
    if (offered.contains(wanted))
        return wanted;
    for (const QString &l : offered)
        if (l.startsWith(wanted.left(2)))
            return l;
    return offered.isEmpty() ? QString() : offered.front();
}

// Empty or missing keys fall back to the defaults, so the default language is looked up in the
// folder actually used, which may itself be the default.
void readSettings(QString &folder, QString &language)
{
    const IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    folder = ini.readString(Section, QStringLiteral("Folder"), QString());
    if (folder.isEmpty())
        folder = defaultFolder();
    language = ini.readString(Section, QStringLiteral("Language"), QString());
    if (language.isEmpty())
        language = defaultLanguage(folder);
}

// Whether the program checker has loaded since the program started or since the last reload
// request.
bool g_loaded = false;

} // namespace

// The checker is kept for the program's run and loads on the first call after g_loaded was
// cleared. The flag is set before loading, so a load that fails is not tried again on each call.
SpellChecker &ProgramSpellChecker()
{
    static SpellChecker checker;
    if (!g_loaded) {
        g_loaded = true;
        QString folder, language;
        readSettings(folder, language);
        checker.setPersonalList(settingsFolder() + QStringLiteral("personal-words.txt"));
        checker.load(folder, language);
    }
    return checker;
}

void ReloadSpellChecker()
{
    // Clearing the flag and then calling at once loads the new settings now, rather than at the
    // next use.
    g_loaded = false;
    ProgramSpellChecker();
}

TSpellSettingDlg::TSpellSettingDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellSettingDlg"));
    FolderEdit = new QLineEdit(this);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    BrowseBtn = new QPushButton(this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    LanguageList = new QComboBox(this);
    LanguageList->setObjectName(QStringLiteral("LanguageList"));
    PersonalList = new QListWidget(this);
    PersonalList->setObjectName(QStringLiteral("PersonalList"));
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *folderLabel = new QLabel(this);
    auto *languageLabel = new QLabel(this);
    auto *wordsLabel = new QLabel(this);
    auto *texts = new LanguageTexts(this);
    texts->add([this, folderLabel, languageLabel, wordsLabel] {
        setWindowTitle(tr("Spell Check Setting"));
        BrowseBtn->setText(tr("Browse..."));
        OKBtn->setText(tr("OK"));
        CancelBtn->setText(tr("Cancel"));
        folderLabel->setText(tr("Dictionary folder:"));
        languageLabel->setText(tr("Language:"));
        wordsLabel->setText(tr("Personal words:"));
    });
    auto *grid = new QGridLayout;
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(FolderEdit, 0, 1);
    grid->addWidget(BrowseBtn, 0, 2);
    grid->addWidget(languageLabel, 1, 0);
    grid->addWidget(LanguageList, 1, 1, 1, 2);
    grid->addWidget(wordsLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(PersonalList, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // An unset folder or language is shown as its default, so the window shows the settings as
    // they will be used.
    QString folder, language;
    readSettings(folder, language);
    FolderEdit->setText(folder);
    fillLanguages(language);
    PersonalList->addItems(ProgramSpellChecker().personalWords());

    // Editing the folder refills the languages from it, and keeps the current choice when the new
    // folder offers it.
    connect(FolderEdit, &QLineEdit::editingFinished, this,
            [this] { fillLanguages(LanguageList->currentText()); });
    connect(BrowseBtn, &QPushButton::clicked, this, [this] {
        const QString chosen = Prompts::instance().folderName(tr("Dictionary folder"), FolderEdit->text());
        // An empty name leaves both the folder and the languages as they were.
        if (!chosen.isEmpty()) {
            FolderEdit->setText(chosen);
            fillLanguages(LanguageList->currentText());
        }
    });
    // The settings are saved before the dialog closes; Cancel writes nothing.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        save();
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSpellSettingDlg::fillLanguages(const QString &current)
{
    LanguageList->clear();
    LanguageList->addItems(SpellChecker::languages(FolderEdit->text()));
    // findText gives -1 for a language the folder lacks, and qMax turns that into the first entry.
    LanguageList->setCurrentIndex(qMax(0, LanguageList->findText(current)));
}

void TSpellSettingDlg::save()
{
    IniFile ini(ProgramIniFile, IniEncoding::Utf8);
    ini.writeString(Section, QStringLiteral("Folder"), FolderEdit->text());
    ini.writeString(Section, QStringLiteral("Language"), LanguageList->currentText());
    // Reloading makes the checker returned by ProgramSpellChecker follow the settings just
    // written.
    ReloadSpellChecker();
}

TSpellCheckDlg::TSpellCheckDlg(RichEditor *editor, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("SpellCheckDlg"));
    Caption = new QLabel(this);
    MissEdit = new QLineEdit(this);
    MissEdit->setObjectName(QStringLiteral("MissEdit"));
    MissEdit->setReadOnly(true);
    WordEdit = new QLineEdit(this);
    WordEdit->setObjectName(QStringLiteral("WordEdit"));
    Suggestions = new QListWidget(this);
    Suggestions->setObjectName(QStringLiteral("Suggestions"));
    ChangeBtn = new QPushButton(this);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    IgnoreBtn = new QPushButton(this);
    IgnoreBtn->setObjectName(QStringLiteral("IgnoreBtn"));
    IgnoreAllBtn = new QPushButton(this);
    IgnoreAllBtn->setObjectName(QStringLiteral("IgnoreAllBtn"));
    AddBtn = new QPushButton(this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    CloseBtn = new QPushButton(this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto *left = new QVBoxLayout;
    left->addWidget(Caption);
    left->addWidget(MissEdit);
    auto *changeLabel = new QLabel(this);
    auto *suggestionsLabel = new QLabel(this);
    left->addWidget(changeLabel);
    left->addWidget(WordEdit);
    left->addWidget(suggestionsLabel);
    left->addWidget(Suggestions, 1);
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {ChangeBtn, IgnoreBtn, IgnoreAllBtn, AddBtn, CloseBtn})
        right->addWidget(b);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    auto *texts = new LanguageTexts(this);
    texts->add([this, changeLabel, suggestionsLabel] {
        setWindowTitle(tr("Spell Check Document"));
        Caption->setText(tr("Not in dictionary:"));
        ChangeBtn->setText(tr("&Change"));
        IgnoreBtn->setText(tr("&Ignore"));
        IgnoreAllBtn->setText(tr("Ignore A&ll"));
        AddBtn->setText(tr("&Add to dictionary"));
        CloseBtn->setText(tr("Close"));
        changeLabel->setText(tr("Change to:"));
        suggestionsLabel->setText(tr("Suggestions:"));
    });

    // Picking a suggestion copies it into the replacement field, where the user may still edit it.
    connect(Suggestions, &QListWidget::currentTextChanged, WordEdit, &QLineEdit::setText);
    connect(ChangeBtn, &QPushButton::clicked, this, [this] {
        // Nothing is changed before a word has been shown, after the check has ended, or in a
        // read-only editor. The word's range is selected again so that the replacement covers
        // exactly the word that was found.
        if (m_start < 0 || m_editor->isReadOnly())
            return;
        m_editor->setSelection(m_start, m_length);
        m_editor->replaceSelection(WordEdit->text());
        next();
    });
    connect(IgnoreBtn, &QPushButton::clicked, this, [this] { next(); });
    connect(IgnoreAllBtn, &QPushButton::clicked, this, [this] {
        // Every occurrence, in this document and the others, until the program ends: the live
        // underline drops the word's marks too.
        m_ignored.append(m_word);
        ProgramSpellChecker().ignoreForRun(m_word);
        next();
    });
    connect(AddBtn, &QPushButton::clicked, this, [this] {
        // A failed write is reported, but the check still moves on to the next word.
        if (!ProgramSpellChecker().addPersonalWord(m_word))
            ShowErrorBox(tr("The personal word list cannot be written."));
        next();
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TSpellCheckDlg::next()
{
    const SpellChecker &checker = ProgramSpellChecker();
    const QString units = m_editor->positionText();
    // Marks are objects, not letters: the words are found in the text as positioned. The check
    // covers the whole document: it starts at the top, then goes on after the word last shown.
    const int from =
        m_start < 0 && !m_checking ? 0 : m_editor->selectionStart() + m_editor->selectionLength();
    // From the first call on m_checking stays true. So even after m_start goes back to -1 at the
    // end, a later call continues after the editor's selection instead of from the top.
    m_checking = true;
    // Each pass checks only the text from at on, and the miss's start is relative to that slice,
    // so adding at makes it a document position. Example: at 10 and a miss at 3 of length 5 give
    // start 13, and the search goes on from 18.
    for (int at = from; at < units.size();) {
        const std::vector<SpellChecker::Miss> miss = checker.misspelled(QStringView(units).mid(at), 1);
        if (miss.empty())
            break;
        const SpellChecker::Miss m{at + miss.front().start, miss.front().length};
        at = m.start + m.length;
        const QString word = units.mid(m.start, m.length);
        // Words ignored in this window are skipped, matched case-sensitively, and the search
        // resumes after them.
        if (m_ignored.contains(word))
            continue;
        m_start = m.start;
        m_length = m.length;
        m_word = word;
        // Selecting the word shows it, and also sets the range that the next call starts after.
        m_editor->setSelection(m_start, m_length);
        m_editor->ensureCursorVisible();
        MissEdit->setText(word);
        WordEdit->setText(word);
        Suggestions->clear();
        Suggestions->addItems(checker.suggest(word));
        if (Suggestions->count() > 0)
            Suggestions->setCurrentRow(0);
        return true;
    }
    // Reached when no miss is left: no word is current any more, and after the message the dialog
    // closes as accepted.
    m_start = -1;
    Prompts::instance().messageBox(tr("The spelling check is complete."));
    accept();
    return false;
}

} // namespace corvanel
