/*
 * Filters typed characters, reads and writes numbers with a chosen decimal separator and decides
 * the text left when a range-checked box loses focus. Read is the one parser: Value and OnLeave
 * both build on it.
 */
#include "analysis/controls/NumEditRules.h"

#include <QLocale>

namespace corvanel
{

QChar NumEditRules::Filter(QChar typed, const QString &text) const
{
    // Backspace is passed before any other check.
    if (typed == QChar(8))
        return typed;
    // Both separators are mapped first, so the separator check below sees them as one character.
    if (typed == QLatin1Char(',') || typed == QLatin1Char('.'))
        typed = decimalSeparator;
    // Only ASCII digits pass; other Unicode digits are refused.
    if (typed.isDigit() && typed.unicode() < 128)
        return typed;
    if (typed == QLatin1Char('-')) {
        // A minus is refused once the text holds one, wherever the cursor stands.
        if (positiveOnly || text.contains(QLatin1Char('-')))
            return {};
        return typed;
    }
    if (typed == decimalSeparator) {
        if (integerOnly || text.contains(decimalSeparator))
            return {};
        return typed;
    }
    return {};
}

QString NumEditRules::Normalized(const QString &text) const
{
    QString out = text;
    out.replace(QLatin1Char(','), decimalSeparator);
    out.replace(QLatin1Char('.'), decimalSeparator);
    return out;
}

double NumEditRules::Read(const QString &text, bool *ok) const
{
    QString t = text.trimmed();
    if (ok)
        *ok = true;
    if (t.isEmpty())
        return 0;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.replace(decimalSeparator, QLatin1Char('.'));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

double NumEditRules::Value(const QString &text) const
{
    bool ok = false;
    const double v = Read(text, &ok);
    return ok ? v : rangeMinimum;
}

QString NumEditRules::Text(double value) const
{
    // The shortest text that reads back as the same double.
    QString t = QString::number(value, 'f', QLocale::FloatingPointShortest);
    t.replace(QLatin1Char('.'), decimalSeparator);
    return t;
}

QString NumEditRules::OnLeave(const QString &text, bool &beep) const
{
    beep = false;
    if (!rangeCheck)
        return text;
    const double v = Value(text);
    QString out = text;
    double now = v;
    // With a range of 1 to 10, "15" gives a beep and "10", and "0" gives a beep and "1".
    if (now < rangeMinimum) {
        beep = true;
        now = rangeMinimum;
        out = Text(now);
    }
    if (now > rangeMaximum) {
        beep = true;
        out = Text(rangeMaximum);
    }
    bool ok = false;
    // The original text is read again to find a non-number, and that result replaces any limit
    // result found above.
    Read(text, &ok);
    if (!ok) {
        // A text that is no number (a lone "-") stands for the range minimum.
        beep = true;
        out = Text(rangeMinimum);
    }
    return out;
}

} // namespace corvanel
