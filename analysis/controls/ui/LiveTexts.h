#pragma once
// The texts of an analysis window that follow the interface language. A window hands each of
// its texts over as a setter that calls tr(); the setter runs at once and again whenever the
// window is told that the language changed, in the order the setters were added, so a setter
// that shows a result again comes after the texts it reads.

#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QStringList>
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
    // Runs set after every change of the interface language only.
    void later(std::function<void()> set) { m_setters.push_back(std::move(set)); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::LanguageChange)
            for (const auto &set : m_setters)
                set();
        return false;
    }

  private:
    QWidget *m_window;
    std::vector<std::function<void()>> m_setters;
};

// Gives the choices of a list the texts, in order, keeping the chosen one and sending no
// change: a list filled in one language is renamed in the other.
inline void SetChoiceTexts(QComboBox *list, const QStringList &texts)
{
    const QSignalBlocker block(list);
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
