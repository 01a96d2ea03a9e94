#pragma once
// The texts of an analysis window that follow the interface language. A window hands each of
// its texts over as a setter that calls tr(); the setter runs at once and again whenever the
// window is told that the language changed, in the order the setters were added, so a setter
// that shows a result again comes after the texts it reads.

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QObject>
#include <QScreen>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace corvanel
{

class LiveTexts : public QObject
{
  public:
    explicit LiveTexts(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    // Runs set now and after every change of the interface language.
    void add(std::function<void()> set)
    {
        set();
        m_setters.push_back(std::move(set));
    }
    // A label whose text follows the language.
    QLabel *label(QWidget *parent, std::function<QString()> text)
    {
        auto *l = new QLabel(parent);
        add([l, text] { l->setText(text()); });
        return l;
    }
    // An entry of a menu whose text follows the language; args as QMenu::addAction takes them.
    template <class... Args> QAction *action(QMenu *menu, std::function<QString()> text, Args &&...args)
    {
        QAction *entry = menu->addAction(QString(), std::forward<Args>(args)...);
        add([entry, text] { entry->setText(text()); });
        return entry;
    }
    // A page added to the end of tabs whose caption follows the language.
    void tab(QTabWidget *tabs, QWidget *page, std::function<QString()> text)
    {
        tabs->addTab(page, QString());
        add([tabs, page, text] { tabs->setTabText(tabs->indexOf(page), text()); });
    }
    // Runs set after every change of the interface language only.
    void later(std::function<void()> set) { m_setters.push_back(std::move(set)); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::LanguageChange) {
            for (const auto &set : m_setters)
                set();
            growToTexts();
        }
        return false;
    }

  private:
    // Texts longer in the new language widen a window that has room on its screen; it never
    // shrinks, so a size the user chose stays.
    void growToTexts()
    {
        if (!m_window->isWindow() || !m_window->layout() || m_window->isMaximized())
            return;
        m_window->layout()->activate();
        QSize room = m_window->sizeHint();
        if (const QScreen *screen = m_window->screen())
            room = room.boundedTo(screen->availableGeometry().size() -
                                  (m_window->frameSize() - m_window->size()));
        const QSize want = room.expandedTo(m_window->size());
        if (want != m_window->size())
            m_window->resize(want);
    }

    QWidget *m_window;
    std::vector<std::function<void()>> m_setters;
};

// Gives the choices of a list the texts, in order, keeping the chosen one and sending no
// change: a list filled in one language is renamed in the other.
inline void SetChoiceTexts(QComboBox *list, const QStringList &texts)
{
    const QSignalBlocker block(list);
    // The list asks for the room of its longest choice in every language, not only the first.
    if (list->sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int chosen = list->currentIndex();
    for (int i = 0; i < texts.size(); ++i) {
        if (i < list->count())
            list->setItemText(i, texts[i]);
        else
            list->addItem(texts[i]);
    }
    if (chosen >= 0 && chosen < list->count())
        list->setCurrentIndex(chosen);
}

} // namespace corvanel
