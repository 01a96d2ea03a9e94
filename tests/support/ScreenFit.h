#pragma once
// Whether a window fits a 1024 x 768 screen with its whole caption: its smallest size, with room
// for a window manager's frame (borders and title bar), within the screen; and its caption, as a
// title bar draws it (in the bold interface font, beside the bar's icon and buttons), within its
// width. Returns one line per fault, empty when the window fits.

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace testutil
{

// A window manager's frame: the side borders together, the title bar and the bottom border.
inline constexpr int FrameSides = 12;
inline constexpr int FrameTopAndBottom = 40;
// The room a title bar gives its icon and its buttons beside the caption.
inline constexpr int TitleBarButtons = 110;

inline int captionRoomNeeded(const QString &caption)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(caption) + TitleBarButtons;
}

inline QStringList screenFitFaults(QWidget *window)
{
    QStringList faults;
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (least.width() + FrameSides > 1024 || least.height() + FrameTopAndBottom > 768)
        faults << QStringLiteral("%1: at least %2 x %3, with its frame larger than 1024 x 768")
                      .arg(window->objectName())
                      .arg(least.width())
                      .arg(least.height());
    const QString caption = window->windowTitle();
    if (!caption.isEmpty() && window->width() < captionRoomNeeded(caption))
        faults << QStringLiteral("%1: caption \"%2\" cut (%3/%4)")
                      .arg(window->objectName(), caption)
                      .arg(window->width())
                      .arg(captionRoomNeeded(caption));
    return faults;
}

} // namespace testutil
