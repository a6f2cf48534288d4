#pragma once
// A small padlock at a parameter row: pressed, the row is locked (drawn closed and dark);
// released, open and light. Its context menu is the owner's (Qt::CustomContextMenu).

#include <QAbstractButton>

class TLockToggle : public QAbstractButton {
  public:
    explicit TLockToggle(QWidget *parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
};
