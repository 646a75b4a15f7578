#include "view/ColorPicker.h"

#include "view/WindowPlacement.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int kButtonSize = 20;
constexpr int kButtonStep = 21;
constexpr int kTitleAllowance = 32;

// The width the title bar needs for the whole caption: its text in the
// desktop's title font (taken bold, as most window managers draw it), the
// window's icon and its close button beside it, and the bar's margins.
int titleBarWidth(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int buttons = 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(font).horizontalAdvance(caption) + buttons + 16;
}

// Numbers whose faces are light enough for the window's text colour; the
// others carry a white caption.
constexpr bool kDarkCaption[16] = {true, false, false, false, false, false, false, false,
                                   true, true,  true,  true,  false, false, false, true};

} // namespace

const std::array<QColor, 16> ColorPicker::faceColors = {
    QColor(255, 255, 255), QColor(0, 0, 0),     QColor(0, 0, 102),     QColor(0, 147, 0),
    QColor(255, 0, 0),     QColor(127, 0, 0),   QColor(156, 0, 156),   QColor(255, 102, 0),
    QColor(255, 255, 0),   QColor(0, 255, 0),   QColor(0, 147, 147),   QColor(0, 255, 255),
    QColor(0, 0, 255),     QColor(255, 0, 255), QColor(127, 127, 127), QColor(210, 210, 210),
};

ColorButton::ColorButton(int number, const QColor& face, const QColor& caption, QWidget* parent)
    : QAbstractButton(parent), m_number(number), m_face(face), m_caption(caption) {
    setText(QString::number(number));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void ColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_face);
    // Flat: a frame only while the mouse is over the button or presses it.
    if (m_hovered || isDown()) {
        p.setPen(isDown() ? palette().color(QPalette::Shadow) : palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The caption is the number itself, whatever a desktop may have written
    // into the button's text.
    p.setPen(m_caption);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

void ColorButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ColorButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ColorPicker::ColorPicker(InputLineSource activeInputLine, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_activeInputLine(std::move(activeInputLine)), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("IrcColorForm"));
    setWindowTitle(QStringLiteral("Номер цвета"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    // Eight buttons a row with a one-pixel gap, widened together until the
    // caption fits.
    const int step = std::max(kButtonStep, (titleBarWidth(windowTitle()) + 1 + 7) / 8);
    const QColor windowText = palette().color(QPalette::WindowText);
    for (int n = 0; n < 16; ++n) {
        auto* button = new ColorButton(n, faceColors[size_t(n)],
                                       kDarkCaption[n] ? windowText : QColor(Qt::white), this);
        button->setObjectName(QStringLiteral("IrcColor_FlatSpeedButton%1").arg(n));
        button->setGeometry(step * (n % 8), kButtonStep * (n / 8), step - 1, kButtonSize);
        connect(button, &QAbstractButton::clicked, this, [this, n] { pickColor(n); });
    }
    setFixedSize(step * 8 - 1, kButtonStep * 2 - 1);
}

void ColorPicker::openAt(const QPoint& topLeft) {
    move(topLeft);
    show();
    raise();
}

void ColorPicker::openAbove(const QRect& line, const QRect& area) {
    const QMargins frame = frameMargins();
    const QRect wanted(QPoint(line.left() + frame.left(), line.top() - frame.bottom() - height()),
                       size());
    const QRect fitted = brevlan::fittedGeometry(wanted, frame, minimumSize(), area);
    openAt(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

QMargins ColorPicker::frameMargins() const {
    if (!m_shownOnce)
        return QMargins(0, kTitleAllowance, 0, 0);
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void ColorPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_shownOnce = true;
}

void ColorPicker::pickColor(int number) {
    // The channel list page has no input line: the click is ignored there.
    QLineEdit* edit = m_activeInputLine ? m_activeInputLine() : nullptr;
    if (!edit)
        return;
    edit->setText(edit->text() + QString::number(number));
    edit->setCursorPosition(int(edit->text().size()));
    hide();
}

void ColorPicker::returnKeyboard() {
    if (m_mainWindow && isActiveWindow())
        m_mainWindow->activateWindow();
}

void ColorPicker::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    returnKeyboard();
}
