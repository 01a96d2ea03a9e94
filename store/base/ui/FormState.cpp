#include "store/base/ui/FormState.h"

#include "platform/ini/IniFile.h"
#include "store/base/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include <algorithm>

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
    if (form->testAttribute(Qt::WA_WState_Created) || form->testAttribute(Qt::WA_Moved)) {
        const QPoint at = form->pos();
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
    const QSize frame = form->frameGeometry().size();
    QRect placed(QPoint(0, 0), frame);
    placed.moveCenter(target.center());
    const QRect fitted = FitWindowToArea(placed.x(), placed.y(), frame.width(), frame.height(), area, frame);
    form->move(fitted.topLeft());
}

void RestoreFormState(QWidget *form)
{
    if (!form || form->objectName().isEmpty() || ProgramIniFile.isEmpty())
        return;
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
        const QRect fitted = FitWindowToArea(left, top, w, h, ScreenAreaFor(left, top, w, h), size);
        form->resize(fitted.size());
        form->move(fitted.topLeft());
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
