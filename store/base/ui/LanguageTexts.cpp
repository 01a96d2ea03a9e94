/*
 * Runs each added text setter once when it is added and again on every LanguageChange event of the
 * owning window, seen through an event filter installed on that window.
 */
#include "store/base/ui/LanguageTexts.h"
#include "store/base/ui/FormState.h"

#include <QEvent>
#include <QWidget>

namespace corvanel
{

LanguageTexts::LanguageTexts(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
    // Its caption whole in every language.
    KeepRoomForCaption(window);
}

void LanguageTexts::add(std::function<void()> set)
{
    set();
    m_setters.push_back(std::move(set));
}

bool LanguageTexts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::LanguageChange)
        for (const auto &set : m_setters)
            set();
    // Never consumes the event, so the window still handles its own LanguageChange.
    return QObject::eventFilter(watched, event);
}

} // namespace corvanel
