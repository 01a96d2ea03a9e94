#pragma once
// The filter of the name and password boxes of the user windows: the characters the coder
// list cannot hold are dropped as they are typed or pasted, and password boxes force capitals.
// One text, the keep marker of a password box, passes as it is.

#include <QValidator>

namespace corvanel
{

class UserTextValidator : public QValidator
{
    Q_OBJECT
  public:
    UserTextValidator(bool capitals, QObject *parent = nullptr);

    // A text that passes unchanged (the marker of a stored password that stays).
    void setPassThrough(const QString &text) { m_passThrough = text; }

    State validate(QString &input, int &pos) const override;

  private:
    bool m_capitals;
    QString m_passThrough;
};

} // namespace corvanel
