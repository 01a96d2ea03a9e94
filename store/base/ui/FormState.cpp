#include "store/base/ui/FormState.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

namespace corvanel
{

namespace
{

QList<QRadioButton *> groupButtons(QGroupBox *box)
{
    return box->findChildren<QRadioButton *>();
}

QList<QWidget *> markedControls(QWidget *form)
{
    QList<QWidget *> out;
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (w->property(SaveStateProperty).toBool() && !w->objectName().isEmpty())
            out.append(w);
    return out;
}

// The frame's place of a window on screen, as the window system tells it now (the widget's own
// idea of its frame is learnt only from the window's moves, and a window placed just as asked
// gets none).
std::optional<QPoint> FramePlaceOnScreen(const QWidget *form)
{
    const QWindow *window = form->windowHandle();
    if (!window || !window->handle() || !window->isVisible() || window->frameMargins().isNull())
        return std::nullopt; // not framed (yet), or framed by nobody
    return window->framePosition();
}

// Whether a window has its helper of that name already (the helpers have no meta-object of their
// own, so a search by type would find any child object).
bool HasHelper(const QWidget *window, const char *name)
{
    return window->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly) != nullptr;
}

// Whether windows get frames from an X window manager, which tells their place only once it has
// framed them (elsewhere a window's frame is where it is put).
bool FramedByWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

const char *const KeptPlaceProperty = "keptFramePlace";

// Keeps the last place of a window's frame while it is on screen, for saving it once the window
// is hidden (a hidden window's frame is the window manager's no more) or gone from the window
// system: the windows that live for the whole run save their state when destroyed at the end, by
// which time their owner has taken their native windows down, and a window the user dragged was
// never moved by the program.
class PlaceKeeper : public QObject
{
  public:
    explicit PlaceKeeper(QWidget *form) : QObject(form)
    {
        setObjectName(QLatin1String(Name));
        form->installEventFilter(this);
    }
    static constexpr const char *Name = "placeKeeper";

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // A window shown and left where it opened is framed by the time it is active.
        if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Close || t == QEvent::Hide ||
            t == QEvent::WindowStateChange || t == QEvent::WindowActivate || t == QEvent::WindowDeactivate) {
            auto *form = static_cast<QWidget *>(watched);
            if (const auto at = FramePlaceOnScreen(form); at && form->frameGeometry() != form->geometry())
                form->setProperty(KeptPlaceProperty, *at);
            else if (form->isVisible() && !FramedByWindowManager())
                form->setProperty(KeptPlaceProperty, form->pos()); // on screen where nobody frames it
        }
        return false;
    }
};

void KeepPlaceOf(QWidget *form)
{
    if (!HasHelper(form, PlaceKeeper::Name))
        new PlaceKeeper(form);
}

} // namespace

void MarkForState(QWidget *control)
{
    control->setProperty(SaveStateProperty, true);
}

void SaveFormState(QWidget *form)
{
    if (!form || form->objectName().isEmpty() || ProgramIniFile.isEmpty())
        return;
    IniFile ini = ProgramSettingsIni();
    const QString section = form->objectName();
    // A window that was never shown nor placed has no place of its own yet (it would be kept
    // as 0/0): the place saved before stays. The place kept is that of the frame, which is
    // what move() takes back; the size is that of the contents, which is what resize() takes.
    const QVariant kept = form->property(KeptPlaceProperty);
    if (form->testAttribute(Qt::WA_WState_Created) || form->testAttribute(Qt::WA_Moved) || kept.isValid()) {
        QPoint at = form->pos();
        if (const auto shown = FramePlaceOnScreen(form); shown && form->frameGeometry() != form->geometry())
            at = *shown;
        else if (kept.isValid())
            at = kept.toPoint();
        ini.writeInteger(section, QStringLiteral("Top"), at.y());
        ini.writeInteger(section, QStringLiteral("Left"), at.x());
        ini.writeInteger(section, QStringLiteral("Width"), form->width());
        ini.writeInteger(section, QStringLiteral("Height"), form->height());
    }
    for (QWidget *w : markedControls(form)) {
        const QString key = w->objectName();
        if (auto *cb = qobject_cast<QCheckBox *>(w))
            ini.writeBool(section, key, cb->isChecked());
        else if (auto *rb = qobject_cast<QRadioButton *>(w))
            ini.writeBool(section, key, rb->isChecked());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            ini.writeInteger(section, key, combo->currentIndex());
        else if (auto *spin = qobject_cast<QSpinBox *>(w))
            ini.writeInteger(section, key, spin->value());
        else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            const auto buttons = groupButtons(box);
            int index = -1;
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons[i]->isChecked())
                    index = i;
            ini.writeInteger(section, key, index);
        }
    }
}

QRect FitWindowToArea(int left, int top, int width, int height, const QRect &area, const QSize &fallback)
{
    if (area.isEmpty())
        return QRect(QPoint(0, 0), fallback);
    const auto fit = [](qint64 value, qint64 fallbackValue, qint64 limit) {
        if (value <= 0)
            value = fallbackValue > 0 ? fallbackValue : limit;
        return int(std::clamp<qint64>(value, 1, limit));
    };
    const int w = fit(width, fallback.width(), area.width());
    const int h = fit(height, fallback.height(), area.height());
    const int x = int(std::clamp<qint64>(left, area.left(), qint64(area.left()) + area.width() - w));
    const int y = int(std::clamp<qint64>(top, area.top(), qint64(area.top()) + area.height() - h));
    return QRect(x, y, w, h);
}

QRect ScreenAreaFor(int left, int top, int width, int height)
{
    const QRect wanted(left, top, qMax(width, 1), qMax(height, 1));
    QRect best;
    qint64 bestOverlap = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.contains(wanted.center()))
            return area;
        const QRect common = area.intersected(wanted);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = area;
        }
    }
    if (!best.isEmpty())
        return best;
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace
{

// The frame the window manager puts around this program's windows (not maximised), as the last
// framed window looked at told it; none before any is framed, and none on a platform without
// frames.
QMargins g_frameMargins;

QMargins FrameMarginsOf(const QWidget *w)
{
    if (!w->isVisible() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return {};
    const QRect frame = w->frameGeometry(), inside = w->geometry();
    if (frame == inside || !frame.contains(inside))
        return {};
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                    frame.bottom() - inside.bottom());
}

QMargins KnownFrameMargins(const QWidget *form)
{
    QList<QWidget *> candidates;
    if (form->parentWidget())
        candidates.append(form->parentWidget()->window());
    candidates.append(QApplication::topLevelWidgets());
    for (const QWidget *w : std::as_const(candidates)) {
        const QMargins m = w == form ? QMargins() : FrameMarginsOf(w);
        if (!m.isNull()) {
            g_frameMargins = m;
            break;
        }
    }
    return g_frameMargins;
}

// Once the window manager has framed a window, puts its frame where it was meant to stand (a
// place given by the frame's size) when the frame it got differs from the one foreseen; then leaves the
// window alone. The frame is looked at a few times a second for a while (a window manager frames a window
// when it maps it, and a window placed as asked gets no move), and no more once the window is hidden.
class FramePlacer : public QObject
{
  public:
    FramePlacer(QWidget *form, std::function<QPoint(const QSize &)> where)
        : QObject(form), m_form(form), m_where(std::move(where))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &FramePlacer::look);
        m_timer.start();
    }

  private:
    void look()
    {
        if (++m_looks > 150 || !m_form->isVisible()) {
            deleteLater();
            return;
        }
        // Framed, and the frame the same three looks in a row: the window manager has done.
        const QRect frame = m_form->frameGeometry();
        if (FrameMarginsOf(m_form).isNull() || frame != m_last) {
            m_last = frame;
            m_stayed = 0;
            return;
        }
        if (++m_stayed < 3)
            return;
        g_frameMargins = FrameMarginsOf(m_form);
        const QPoint at = m_where(frame.size());
        if (m_form->pos() != at && m_moves++ < 3) {
            m_stayed = 0;
            m_form->move(at);
        } else {
            deleteLater();
        }
    }

    QWidget *m_form;
    std::function<QPoint(const QSize &)> m_where;
    QRect m_last;
    QTimer m_timer;
    int m_looks = 0, m_moves = 0, m_stayed = 0;
};

// Puts a window's frame where `where` says for the frame's size, also before the window is on
// screen (the window manager then frames it there).
void PlaceFrame(QWidget *form, const std::function<QPoint(const QSize &)> &where)
{
    KeepPlaceOf(form);
    // A window on show, or not yet made, takes the place as its frame's; so does any window where
    // no X window manager frames it when it maps it.
    const QWindow *window = form->windowHandle();
    if (!window || !window->handle() || window->isVisible() || !FramedByWindowManager()) {
        form->move(where(form->frameGeometry().size()));
        return;
    }
    // A window made but not yet on screen (as in its show event) takes it as its contents' place:
    // they go where the frame of the program's other windows puts them; before any window was
    // framed, the frame it gets is looked at once framed.
    const QMargins frame = KnownFrameMargins(form);
    const QPoint at = where(form->size().grownBy(frame));
    form->move(at + QPoint(frame.left(), frame.top()));
    if (frame.isNull())
        new FramePlacer(form, where);
}

} // namespace

void CentreWindow(QWidget *form, const QWidget *over)
{
    if (!form)
        return;
    QRect target = over && over->isVisible() ? over->frameGeometry() : QRect();
    const QRect area = target.isValid()
                           ? ScreenAreaFor(target.x(), target.y(), target.width(), target.height())
                       : form->screen() ? form->screen()->availableGeometry()
                                        : ScreenAreaFor(0, 0, 1, 1);
    if (!target.isValid() || !area.intersects(target))
        target = area;
    PlaceFrame(form, [target, area](const QSize &frame) {
        QRect placed(QPoint(0, 0), frame);
        placed.moveCenter(target.center());
        return FitWindowToArea(placed.x(), placed.y(), frame.width(), frame.height(), area, frame).topLeft();
    });
}

int CaptionWidth(const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    QFont bold = QApplication::font();
    bold.setBold(true);
    // A title bar's icon and its buttons (shade, minimise, maximise, close) take about 110 pixels.
    return QFontMetrics(bold).horizontalAdvance(caption) + 110;
}

namespace
{

void MakeRoomForCaption(QWidget *window)
{
    const QScreen *screen = window->screen();
    const int most = screen ? screen->availableGeometry().width() - 12 : 1012; // less a frame's sides
    const int wanted = std::min(CaptionWidth(window->windowTitle()), most);
    if (window->minimumWidth() < wanted)
        window->setMinimumWidth(wanted);
    if (window->width() < wanted)
        window->resize(wanted, window->height());
}

class CaptionRoom : public QObject
{
  public:
    explicit CaptionRoom(QWidget *window) : QObject(window) { window->installEventFilter(this); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show)
            MakeRoomForCaption(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void KeepRoomForCaption(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    if (!window->findChild<CaptionRoom *>(QString(), Qt::FindDirectChildrenOnly))
        new CaptionRoom(window);
    MakeRoomForCaption(window);
}

void RestoreFormState(QWidget *form)
{
    if (!form || form->objectName().isEmpty() || ProgramIniFile.isEmpty())
        return;
    KeepPlaceOf(form);
    const IniFile ini = ProgramSettingsIni();
    const QString section = form->objectName();
    if (!ini.sectionExists(section))
        return;
    const QPoint at = form->pos();
    const QSize size = form->size();
    if (ini.valueExists(section, QStringLiteral("Width")) ||
        ini.valueExists(section, QStringLiteral("Left"))) {
        const int w = ini.readInteger(section, QStringLiteral("Width"), size.width());
        const int h = ini.readInteger(section, QStringLiteral("Height"), size.height());
        const int top = ini.readInteger(section, QStringLiteral("Top"), at.y());
        const int left = ini.readInteger(section, QStringLiteral("Left"), at.x());
        const QRect area = ScreenAreaFor(left, top, w, h);
        form->resize(FitWindowToArea(left, top, w, h, area, size).size());
        // The frame, borders included, lies whole on the screen.
        PlaceFrame(form, [left, top, area](const QSize &frame) {
            return FitWindowToArea(left, top, frame.width(), frame.height(), area, frame).topLeft();
        });
    }
    for (QWidget *c : markedControls(form)) {
        const QString key = c->objectName();
        if (auto *cb = qobject_cast<QCheckBox *>(c)) {
            cb->setChecked(ini.readBool(section, key, cb->isChecked()));
        } else if (auto *rb = qobject_cast<QRadioButton *>(c)) {
            if (ini.readBool(section, key, rb->isChecked()))
                rb->setChecked(true);
        } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
            const int i = ini.readInteger(section, key, combo->currentIndex());
            if (i >= -1 && i < combo->count())
                combo->setCurrentIndex(i);
        } else if (auto *spin = qobject_cast<QSpinBox *>(c)) {
            spin->setValue(ini.readInteger(section, key, spin->value()));
        } else if (auto *box = qobject_cast<QGroupBox *>(c)) {
            const auto buttons = groupButtons(box);
            const int i = ini.readInteger(section, key, -1);
            if (i >= 0 && i < buttons.size())
                buttons[i]->setChecked(true);
        }
    }
}

} // namespace corvanel
