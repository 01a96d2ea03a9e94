/*
 * Filters the text of the user windows' boxes: refused characters are dropped, the cursor moves
 * back by the number dropped before it, and capitals are forced when asked. The pass-through text
 * is left as it is, and every result is Acceptable.
 */
#include "store/users/ui/UserTextValidator.h"

#include "store/users/Users.h"

namespace corvanel
{

UserTextValidator::UserTextValidator(bool capitals, QObject *parent)
    : QValidator(parent), m_capitals(capitals)
{
}

QValidator::State UserTextValidator::validate(QString &input, int &pos) const
{
    if (!m_passThrough.isEmpty() && input == m_passThrough)
        return Acceptable;
    QString out;
    out.reserve(input.size());
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (IsRefusedUserChar(input[i]))
            continue;
        out.append(input[i]);
        // Counts the kept characters before the cursor. For example, one refused character at
        // index 0 with pos 3 gives newPos 2.
        if (i < pos)
            ++newPos;
    }
    if (m_capitals) {
        const QString upper = out.toUpper();
        if (upper.size() == out.size()) // a letter whose capital is longer stays as typed
            out = upper;
    }
    input = out;
    pos = newPos;
    return Acceptable;
}

} // namespace corvanel
