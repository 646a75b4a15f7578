#include "view/TopicBar.h"

#include "view/Formatting.h"

#include <QEvent>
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
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, IrcPalette[0]);
    palette.setColor(QPalette::WindowText, IrcPalette[1]);
    setPalette(palette);
    setTopic(QString());
}

void TopicBar::setTopic(const QString& topic) {
    m_topic = topic;
    QString plain = topic;
    const FormatRuns runs = parseFormatting(plain);
    // Line breaks inside a topic are shown as blanks: the bar is one line.
    m_shown = composeLine(plain, runs, nullptr, PictureSizes());
    setToolTip(plain.isEmpty() ? QString() : stripFormatting(topic));
    update();
}

QSize TopicBar::sizeHint() const {
    return {200, fontMetrics().height() + 2 * (kPadding + frameWidth())};
}

QSize TopicBar::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void TopicBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    painter.setClipRect(inside);
    if (m_shown.text.isEmpty()) {
        painter.setPen(IrcPalette[14]);
        painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, placeholder());
        return;
    }
    const auto measure = TextMeasure::forFont(font());
    QTextLayout layout(shapedText(m_shown), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(spanFormats(m_shown, 0, int(m_shown.text.size()), PictureSizes(), *measure));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    painter.setPen(IrcPalette[1]);
    const qreal y = inside.top() + (inside.height() - (line.isValid() ? line.height() : 0)) / 2;
    layout.draw(&painter, QPointF(inside.left(), y));
}

void TopicBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QFrame::changeEvent(event);
}
