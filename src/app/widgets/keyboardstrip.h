#pragma once
// The on-screen keyboard: three octaves of keys to click or drag over, the octave buttons and
// the velocity box. While the keys have the focus the computer's keys play them (A W S E D F
// T G Y H U J K, Z and X shift the octave). The strip only reports what the user does; which
// notes sound is kept by the part that sends them (TKeyboard).

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;

// The keys themselves: semitone 0 is the strip's lowest C.
class TPianoKeys : public QWidget {
    Q_OBJECT

  public:
    explicit TPianoKeys(QWidget *parent = nullptr);

    // The lowest C's note number, for the names under the C keys.
    void SetFirstNote(int note);
    // The keys drawn down.
    void SetHeld(const std::vector<int> &semitones);
    // The key under a point (black keys first), -1 outside the keys.
    int KeyAt(const QPointF &point) const;
    // Where a key is drawn, for the tests' clicks.
    QRectF KeyRect(int semitone) const;

  signals:
    // The mouse pressed a key, or was dragged onto another one; the velocity from the height
    // of the click on the key.
    void MousePressed(int semitone, int velocity);
    void MouseReleased();
    // A playing key of the computer went down or up (`key` is Qt's key code).
    void ComputerKeyPressed(int key, int semitone);
    void ComputerKeyReleased(int key);
    void OctaveShiftAsked(int octaves);
    // The keys lost the focus, were hidden or disabled: no key is held any longer.
    void NotesToEnd();

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    double WhiteWidth() const;
    double BlackHeight() const;
    int VelocityAt(const QPointF &point, int semitone) const;

    int firstNote_ = 48;
    std::vector<int> held_;
    int mouseKey_ = -1;
};

// The whole strip: octave buttons and the range they give, the velocity box and the keys.
class TKeyboardStrip : public QWidget {
  public:
    explicit TKeyboardStrip(QWidget *parent = nullptr);

    QPushButton *ButtonOctaveDown = nullptr;
    QPushButton *ButtonOctaveUp = nullptr;
    QLabel *LabelKeyboardRange = nullptr;
    QLabel *LabelVelocity = nullptr;
    // 0 ("by height"): a click plays with the velocity of its height on the key and the
    // computer's keys with kKeyVelocity; else every note has the box's velocity.
    QSpinBox *SpinEdit_KeyboardVelocity = nullptr;
    TPianoKeys *Keys = nullptr;

    static constexpr int kKeyVelocity = 100;
    static constexpr int kStripHeight = 96;
};
