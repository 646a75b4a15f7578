/*
 * Shows a formatted topic on one line and opens the links clicked in it. setTopic turns the topic
 * into m_shown once; painting and hit testing each lay that out afresh with layOut and place it
 * with lineOrigin, so the link found is the one drawn under the pointer. A press keeps the link's
 * range, and the release opens the link only when it finds the same range again.
 */
#include "view/TopicBar.h"

#include "platform/ShellOpen.h"
#include "view/Formatting.h"
#include "view/Links.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kPadding = 3;

QString placeholder() {
    return QStringLiteral("Топик не задан");
}

} // namespace

TopicBar::TopicBar(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // The width is ignored so that a long topic cannot widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, IrcPalette[0]);
    palette.setColor(QPalette::WindowText, IrcPalette[1]);
    setPalette(palette);
    // Without tracking, moves arrive only while a button is held, and the hand would not appear
    // over links.
    setMouseTracking(true);
    setTopic(QString());
}

void TopicBar::setTopic(const QString& topic) {
    m_topic = topic;
    QString plain = topic;
    const FormatRuns runs = parseFormatting(plain);
    // Line breaks inside a topic are shown as blanks: the bar is one line.
    m_shown = composeLine(plain, runs, nullptr, PictureSizes());
    setToolTip(plain.isEmpty() ? QString() : stripFormatting(topic));
    // The pressed range indexes the old text; kept, a release could open a stretch of the new
    // topic.
    m_pressedStart = m_pressedEnd = -1;
    unsetCursor();
    update();
}

QSize TopicBar::sizeHint() const {
    // Padding and frame count at top and bottom: a font height of 16 with a frame of 1 gives 16 +
    // 2 * (3 + 1) = 24.
    return {200, fontMetrics().height() + 2 * (kPadding + frameWidth())};
}

QSize TopicBar::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

QRect TopicBar::textRect() const {
    return contentsRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
}

bool TopicBar::layOut(QTextLayout& layout) const {
    if (m_shown.text.isEmpty())
        return false;
    const auto measure = TextMeasure::forFont(font());
    layout.setText(shapedText(m_shown));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(spanFormats(m_shown, 0, int(m_shown.text.size()), PictureSizes(), *measure));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to hold the topic in one line; paintEvent clips what passes textRect(), and
    // linkAt turns down points outside it.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    return line.isValid();
}

QPointF TopicBar::lineOrigin(const QTextLayout& layout) const {
    const QRect inside = textRect();
    const qreal height = layout.lineCount() > 0 ? layout.lineAt(0).height() : 0;
    // A line higher than the area gets a negative offset and is cut equally at top and bottom.
    return QPointF(inside.left(), inside.top() + (inside.height() - height) / 2);
}

bool TopicBar::linkAt(const QPoint& point, int& start, int& end) const {
    const QRect inside = textRect();
    if (!inside.contains(point))
        return false;
    QTextLayout layout;
    if (!layOut(layout))
        return false;
    const QTextLine line = layout.lineAt(0);
    const qreal x = point.x() - lineOrigin(layout).x();
    // xToCursor gives a position even for a point past the text, so the blank area to the right
    // would otherwise count as the last character.
    if (x < 0 || x >= line.naturalTextWidth())
        return false;
    // The character under the point is wanted, not the nearest gap between two: the right half of
    // a link's last character still belongs to the link.
    const int offset = line.xToCursor(x, QTextLine::CursorOnCharacter);
    return m_shown.linkAt(offset, start, end);
}

void TopicBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = textRect();
    painter.setClipRect(inside);
    QTextLayout layout;
    if (!layOut(layout)) {
        painter.setPen(IrcPalette[14]);
        painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, placeholder());
        return;
    }
    painter.setPen(IrcPalette[1]);
    layout.draw(&painter, lineOrigin(layout));
}

// A link opens when the left button goes down and comes up on it.
void TopicBar::mousePressEvent(QMouseEvent* event) {
    // Each press starts afresh, so pressing another button while the left one is down cancels the
    // pending click.
    m_pressedStart = m_pressedEnd = -1;
    if (event->button() == Qt::LeftButton)
        linkAt(event->position().toPoint(), m_pressedStart, m_pressedEnd);
    QFrame::mousePressEvent(event);
}

void TopicBar::mouseReleaseEvent(QMouseEvent* event) {
    int start = -1, end = -1;
    // Both ends must match: dragging from one link to another opens neither.
    if (event->button() == Qt::LeftButton && m_pressedStart >= 0 &&
        linkAt(event->position().toPoint(), start, end) && start == m_pressedStart &&
        end == m_pressedEnd)
        brevlan::openUrl(linkUrl(m_shown.text.mid(start, end - start)));
    if (event->button() == Qt::LeftButton)
        m_pressedStart = m_pressedEnd = -1;
    QFrame::mouseReleaseEvent(event);
}

// A hand over links, as in the message view.
void TopicBar::mouseMoveEvent(QMouseEvent* event) {
    int start = -1, end = -1;
    if (linkAt(event->position().toPoint(), start, end))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QFrame::mouseMoveEvent(event);
}

void TopicBar::leaveEvent(QEvent* event) {
    unsetCursor();
    QFrame::leaveEvent(event);
}

void TopicBar::changeEvent(QEvent* event) {
    // The height in sizeHint() comes from the font, and the layout has to be told to ask for it
    // again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QFrame::changeEvent(event);
}
