#pragma once
// A row of buttons that wraps onto further rows when the window is too narrow for all of them,
// so every button keeps its whole text whatever the language.

#include <QLayout>
#include <QList>

namespace corvanel
{

class ButtonFlow : public QLayout
{
  public:
    explicit ButtonFlow(QWidget *parent = nullptr);
    ~ButtonFlow() override;

    // Items added after the break sit at the right end of the last row.
    void addTrailingWidget(QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

  private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_trailingFrom = -1;
};

} // namespace corvanel
