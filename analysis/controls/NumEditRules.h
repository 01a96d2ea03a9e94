#pragma once
// The rules of the number box, without a widget: which typed characters pass, how its text
// reads as a number and what leaving a range-checked box does.

#include <QChar>
#include <QString>

namespace corvanel
{

struct NumEditRules {
    bool integerOnly = false;
    bool positiveOnly = false;
    bool rangeCheck = false;
    double rangeMinimum = 0;
    double rangeMaximum = 0;
    QChar decimalSeparator = QLatin1Char('.');

    // The character a typed one becomes ("," and "." become the decimal separator), or a null
    // QChar when it is refused. Backspace (U+0008) always passes.
    QChar Filter(QChar typed, const QString &text) const;
    // Every "," and "." in text as the decimal separator.
    QString Normalized(const QString &text) const;
    // The number the text holds (empty: 0); ok false when it is not a number.
    double Read(const QString &text, bool *ok = nullptr) const;
    // The value: the number, or rangeMinimum when the text is not one.
    double Value(const QString &text) const;
    // The shortest decimal text of a value, with the decimal separator.
    QString Text(double value) const;
    // Leaving the box: the text it then holds; beep tells whether a limit replaced the value.
    QString OnLeave(const QString &text, bool &beep) const;
};

} // namespace corvanel
