#pragma once
// Live spelling of the document editor: the misspelled words of the paragraphs in view get a red
// wave, drawn by a transparent child of the editor's viewport over the page. The text and its
// formats are never touched, and paragraphs out of view are not checked; a paragraph is checked
// again only when it changed.

#include <QHash>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QTextBlock;

namespace corvanel
{

class RichEditor;
class SpellChecker;

class SpellUnderline : public QWidget
{
    Q_OBJECT
  public:
    // checker gives the checker in use, or nullptr for none.
    SpellUnderline(RichEditor *editor, std::function<const SpellChecker *()> checker);

    // The misspelled words of the paragraphs in view: start position and length.
    std::vector<std::pair<int, int>> missesInView();
    // Paragraphs checked since the last forget (each once per revision).
    int checkedParagraphs() const { return m_checked; }
    // Drops what was found (after a change of dictionary).
    void forget();

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    const std::vector<std::pair<int, int>> &missesOf(const QTextBlock &block);

    RichEditor *m_editor;
    std::function<const SpellChecker *()> m_checker;
    struct Found {
        int revision = -1;
        int length = -1;
        std::vector<std::pair<int, int>> misses; // offsets in the paragraph
    };
    QHash<int, Found> m_found; // by paragraph number
    int m_checked = 0;
    int m_firstInView = 0; // where the next search for the paragraphs in view starts
};

} // namespace corvanel
