// The colour picker: a small tool window above the others with one flat
// button per IRC colour number. Ctrl+K in an input line opens it just above
// that line; a click appends the colour's number to the active page's input
// line and hides the picker. The keyboard stays in the main window the whole
// time, so typing goes on in the input line (and closes the picker). The
// window is wide enough for its whole caption beside the title bar's
// buttons; the colour buttons share that width.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;

// One flat button of the picker: its face in the colour, its number as caption.
class ColorButton : public QAbstractButton {
    Q_OBJECT
public:
    ColorButton(int number, const QColor& face, const QColor& caption, QWidget* parent);

    int number() const { return m_number; }
    QColor faceColor() const { return m_face; }
    QColor captionColor() const { return m_caption; }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_number;
    QColor m_face;
    QColor m_caption;
    bool m_hovered = false;
};

class ColorPicker : public QWidget {
    Q_OBJECT
public:
    // The active page's input line, or null when the active page has none.
    using InputLineSource = std::function<QLineEdit*()>;

    // activeInputLine gives the line a click writes to; mainWindow (also the
    // parent) gets the keyboard back whenever the picker paints.
    explicit ColorPicker(InputLineSource activeInputLine, QWidget* mainWindow = nullptr);

    // The face colours of the sixteen buttons.
    static const std::array<QColor, 16> faceColors;

    // Shows the picker with its top left corner at topLeft (screen
    // coordinates), without taking the keyboard from the main window.
    void openAt(const QPoint& topLeft);
    // Shows the picker with its frame just above line (screen coordinates),
    // its left edge at the line's, moved the shortest way into area.
    void openAbove(const QRect& line, const QRect& area);

    // Button n: appends n to the active page's input line, puts the caret at
    // its end and hides the picker. Nothing happens when the active page has
    // no input line.
    void pickColor(int number);

    // The paint handler: gives the keyboard back to the main window.
    void returnKeyboard();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What the window's frame adds around it; before the first showing a
    // title bar is allowed for.
    QMargins frameMargins() const;

    InputLineSource m_activeInputLine;
    QPointer<QWidget> m_mainWindow;
    bool m_shownOnce = false;
};
