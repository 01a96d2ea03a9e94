/*
 * Draws red waves under misspelled words through a transparent child widget that covers the
 * editor's viewport. Scrolling and document changes schedule a repaint. Each paint asks
 * missesInView for the paragraphs now visible, and missesOf checks each paragraph only when its
 * revision or length differs from the cached one. The cache is keyed by paragraph number, forget()
 * empties it and resets the count of checks, and an event filter keeps the overlay the size of the
 * viewport.
 */
#include "workspace/document/ui/SpellUnderline.h"

#include "platform/richtext/RichEditor.h"
#include "platform/spell/SpellChecker.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>

namespace corvanel
{

SpellUnderline::SpellUnderline(RichEditor *editor, std::function<const SpellChecker *()> checker)
    : QWidget(editor->viewport()), m_editor(editor), m_checker(std::move(checker))
{
    setObjectName(QStringLiteral("SpellUnderline"));
    // Mouse events pass through to the editor and no background is painted, so the text below
    // stays visible and usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(editor->viewport()->rect());
    editor->viewport()->installEventFilter(this);
    const auto later = [this] { update(); };
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(editor->document(), &QTextDocument::contentsChanged, this, later);
    // Cached results are keyed by paragraph number of this document, so they are dropped when the
    // document goes.
    connect(editor->document(), &QObject::destroyed, this, [this] { m_found.clear(); });
    show();
}

void SpellUnderline::forget()
{
    m_found.clear();
    m_checked = 0;
    update();
}

bool SpellUnderline::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_editor->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

const std::vector<std::pair<int, int>> &SpellUnderline::missesOf(const QTextBlock &block)
{
    // A new entry starts with revision and length -1, so a paragraph seen for the first time is
    // always checked.
    Found &f = m_found[block.blockNumber()];
    if (f.revision != block.revision() || f.length != block.length()) {
        f.revision = block.revision();
        f.length = block.length();
        f.misses.clear();
        // Without a checker the paragraph is stored with no misses and still counted, so it is not
        // checked again until it changes or forget() is called.
        if (const SpellChecker *checker = m_checker ? m_checker() : nullptr) {
            for (const SpellChecker::Miss &m : checker->misspelled(block.text()))
                f.misses.emplace_back(m.start, m.length);
        }
        ++m_checked;
    }
    return f.misses;
}

std::vector<std::pair<int, int>> SpellUnderline::missesInView()
{
    std::vector<std::pair<int, int>> out;
    const SpellChecker *checker = m_checker ? m_checker() : nullptr;
    if (!checker || !checker->isLoaded())
        return out;
    // The paragraphs in view, found by their laid-out places from the last first one on.
    QAbstractTextDocumentLayout *layout = m_editor->document()->documentLayout();
    const double top = m_editor->verticalScrollBar()->value();
    const double bottom = top + m_editor->viewport()->height();
    QTextBlock block = m_editor->document()->findBlockByNumber(m_firstInView);
    if (!block.isValid())
        block = m_editor->document()->firstBlock();
    // Starting from the cached first paragraph, this steps back while the paragraph begins below
    // the view's top, then forward while it ends above it. A small scroll therefore takes a few
    // steps instead of a walk from the document start.
    while (block.previous().isValid() && layout->blockBoundingRect(block).top() > top)
        block = block.previous();
    while (block.next().isValid() && layout->blockBoundingRect(block).bottom() < top)
        block = block.next();
    m_firstInView = block.blockNumber();
    // Paragraphs are taken until one begins below the view's bottom; the positions become document
    // positions by adding the paragraph's start.
    for (; block.isValid() && layout->blockBoundingRect(block).top() <= bottom; block = block.next()) {
        for (const auto &[start, length] : missesOf(block))
            out.emplace_back(block.position() + start, length);
    }
    return out;
}

void SpellUnderline::paintEvent(QPaintEvent *)
{
    const std::vector<std::pair<int, int>> misses = missesInView();
    if (misses.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 1));
    QTextCursor c(m_editor->document());
    for (const auto &[start, length] : misses) {
        c.setPosition(start);
        const QRect a = m_editor->cursorRect(c);
        c.setPosition(start + length);
        const QRect b = m_editor->cursorRect(c);
        // A word broken over two lines is underlined to the end of its first line.
        const int right = b.top() == a.top() ? b.left() : width();
        const int y = a.bottom();
        QPainterPath wave;
        wave.moveTo(a.left(), y);
        // The wave goes one pixel above and below the baseline in turn, every two pixels. From
        // a.left 10 to right 16 it passes through (12, y-1), (14, y+1) and (16, y-1).
        for (int x = a.left(), up = 1; x < right; x += 2, up = -up)
            wave.lineTo(x + 2, y - up);
        p.drawPath(wave);
    }
}

} // namespace corvanel
