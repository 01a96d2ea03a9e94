#pragma once
// The ruler and the two editing toolbars of the document pane. A rich-text document gets the
// ruler and the rich-text toolbar (commands, font, size, styles, alignment, bullets); a plain-text
// memo gets the plain toolbar (commands only). The command buttons run the Document menu's
// commands through the main window, so they go through the same handlers, rights and mark guard;
// the format buttons change formats only, never text, each in one undo step.

#include <QKeySequence>
#include <QList>
#include <QTextOption>
#include <QToolBar>
#include <QWidget>

#include <functional>

class QComboBox;
class QFontComboBox;
class QTextCharFormat;

namespace corvanel
{

class RichEditor;
class TMain;

// A ruler in centimetres over the editor: the text's width, the paragraph's indents and its tab
// stops. A click sets a left tab stop at the nearest quarter centimetre for the paragraphs of the
// selection; a click on a tab stop clears it.
class TDocumentRuler : public QWidget
{
    Q_OBJECT
  public:
    explicit TDocumentRuler(RichEditor *editor, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The ruler's x of a length from the text's left edge (document pixels), and back.
    double xOf(double length) const;
    double lengthAt(double x) const;

  signals:
    // The tab stops of the paragraphs were changed by a click.
    void tabsChanged();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    double textWidth() const;
    RichEditor *m_editor;
};

class DocumentToolbars : public QObject
{
    Q_OBJECT
  public:
    // Places the bars over the main window's document editor.
    explicit DocumentToolbars(TMain &main);

    // The rich-text bar: a row of commands over a row of formats.
    QWidget *richBar() const { return m_rich; }
    QToolBar *plainBar() const { return m_plain; }
    TDocumentRuler *ruler() const { return m_ruler; }
    // Shows the rich-text bar and the ruler, or the plain bar.
    void showFor(bool richText);
    // The command buttons follow what their commands allow now.
    void updateCommands();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    struct StyleButton {
        QAction *action;
        const char *text; // untranslated, as the tool tip
        const char *tip;
        QKeySequence key;
    };
    void retranslate();
    void addCommands(QToolBar *bar);
    void buildRich();
    void applyCharFormat(const std::function<void(QTextCharFormat &)> &change);
    void applyAlignment(Qt::Alignment alignment);
    void syncFormat();
    void queueUpdate();

    TMain &m_main;
    RichEditor *m_editor;
    QWidget *m_rich = nullptr;
    QToolBar *m_richCommands = nullptr;
    QToolBar *m_format = nullptr;
    QToolBar *m_plain = nullptr;
    TDocumentRuler *m_ruler = nullptr;
    QFontComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QList<QPair<QAction *, QString>> m_commandButtons;
    QAction *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr, *m_strike = nullptr;
    QAction *m_super = nullptr, *m_sub = nullptr;
    QList<QPair<QAction *, Qt::Alignment>> m_align;
    QList<StyleButton> m_styles;
    bool m_updateQueued = false;
};

} // namespace corvanel
