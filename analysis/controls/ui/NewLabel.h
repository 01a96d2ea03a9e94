#pragma once
// TNewLabel: a label that reports changes of its caption.

#include <QLabel>

#include <functional>

namespace corvanel
{

class TNewLabel : public QLabel
{
    Q_OBJECT
  public:
    using QLabel::QLabel;
    // Sets the text, then calls CaptionChanged.
    void SetCaption(const QString &caption)
    {
        setText(caption);
        CaptionChanged();
    }
    QString Caption() const { return text(); }
    std::function<void()> OnChange;

  protected:
    virtual void CaptionChanged()
    {
        if (OnChange)
            OnChange();
    }
};

} // namespace corvanel
