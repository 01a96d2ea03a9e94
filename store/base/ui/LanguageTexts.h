#pragma once
// The texts of a window in the interface language. Each setter given (a label's, a button's,
// a title's) runs at once and again whenever the language of the window changes, so that the
// window's texts are set in one place and all follow a switch of the language at run time.

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace corvanel
{

class LanguageTexts : public QObject
{
  public:
    // Follows the language changes of window, and goes with it.
    explicit LanguageTexts(QWidget *window);

    // Runs set now and after every language change of the window.
    void add(std::function<void()> set);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    std::vector<std::function<void()>> m_setters;
};

} // namespace corvanel
