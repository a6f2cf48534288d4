#pragma once
// A panel: a plain area that holds controls, optionally with a centred caption (the header
// strips of the parameter pages), a background colour and a bevel.

#include <QColor>
#include <QFrame>
#include <QString>

class TPanel : public QFrame {
    Q_OBJECT

  public:
    enum class Bevel { None, Raised, Lowered };

    explicit TPanel(QWidget *parent = nullptr);

    void SetCaption(const QString &caption);
    QString Caption() const { return caption_; }
    void SetColor(const QColor &color);
    void SetBevel(Bevel bevel);
    // Keeps the panel at the right edge of its parent, this wide and as high as the parent.
    void AlignRight(int width);
    // The widget fills the whole panel.
    void FillWith(QWidget *child);

  protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void FollowParent();

    QString caption_;
    int alignRightWidth_ = 0;
};
