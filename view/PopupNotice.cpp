/*
 * Draws small pop-up windows and decides where they stand on the primary screen. The manager picks
 * the lowest unused place, or reuses the oldest window when none is left, and hands the notice a
 * geometry and a time-out. The notice lays its content out at full size, shows itself and starts a
 * single-shot timer that ends in close(). Closing emits closed, on which the manager drops its
 * entry and so frees the place; the window is deleted afterwards. The manager's list runs from the
 * oldest showing to the newest.
 */
#include "view/PopupNotice.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

namespace brevlan {

namespace {
constexpr int kIconSize = 16;
constexpr int kIconPos = 3;
constexpr int kSlideMs = 250;

// Breaks text into the lines that fit box (inside words too, for long links),
// and ends the last line that fits with an ellipsis when text is longer.
QString fitLines(const QString& text, const QFont& font, QSize box) {
    const QString flat = text.simplified();
    const QFontMetrics fm(font);
    // At least one line, even in a box lower than the font. The default notice leaves a box 92
    // pixels high, so a line spacing of 15 gives 92 / 15 = 6 lines.
    const int maxLines = qMax(1, box.height() / qMax(1, fm.lineSpacing()));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        // The last permitted line takes all the text that is left; elidedText returns it unchanged
        // when it fits, so a text of exactly maxLines lines gets no ellipsis.
        if (lines.size() == maxLines - 1) {
            lines.append(fm.elidedText(flat.mid(line.textStart()), Qt::ElideRight, box.width()));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}
} // namespace

PopupNotice::PopupNotice(const QString& title, const QString& text, const QColor& colour,
                         QSize size)
    // A tool-tip kind of window: no frame, above other windows, no task bar
    // entry, and neither the window manager nor Qt gives it the focus.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_content(new QWidget(this)), m_title(new QLabel(m_content)), m_text(new QLabel(m_content)),
      m_timeout(new QTimer(this)) {
    setObjectName(QStringLiteral("PopupNotice"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // close() also deletes the window, so a notice must be created with new, and a pointer kept to
    // it should be a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    resize(size);
    m_content->setFixedSize(size);

    auto* icon = new QLabel(m_content);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(QPixmap(QStringLiteral(":/alerts/notice.xpm")));
    icon->setGeometry(kIconPos, kIconPos, kIconSize, kIconSize);

    const int textLeft = kIconPos + kIconSize + 4;
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setGeometry(textLeft, kIconPos, size.width() - textLeft - kIconPos, kIconSize + 2);

    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    const int top = kIconPos + kIconSize + 4;
    m_text->setGeometry(6, top, size.width() - 12, size.height() - top - 6);
    // Must follow the fonts and geometries set above, because the texts are cut to the labels'
    // present sizes.
    setContent(title, text, colour);

    for (QWidget* w : {static_cast<QWidget*>(m_content), static_cast<QWidget*>(icon),
                       static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_text)}) {
        w->setFocusPolicy(Qt::NoFocus);
        // Clicks pass through the children to the notice itself, whose mouseReleaseEvent closes
        // it.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &QWidget::close);
}

void PopupNotice::setContent(const QString& title, const QString& text, const QColor& colour) {
    m_fullTitle = title;
    m_fullText = text;
    m_colour = colour;
    m_title->setText(
        m_title->fontMetrics().elidedText(title.simplified(), Qt::ElideRight, m_title->width()));
    m_text->setText(fitLines(text, m_text->font(), m_text->size()));
    update();
}

void PopupNotice::popUp(const QRect& finalGeometry, bool animate, int timeoutMs) {
    m_final = finalGeometry;
    if (animate) {
        // Grows upwards from its bottom edge, so the notice seems to slide in
        // from below its place.
        const QRect start(finalGeometry.left(), finalGeometry.bottom(), finalGeometry.width(), 1);
        // Set before show(), so the window first appears as its bottom row: a final top of 100 and
        // height of 121 start at 220.
        setGeometry(start);
        auto* slide = new QPropertyAnimation(this, "geometry", this);
        slide->setDuration(kSlideMs);
        slide->setStartValue(start);
        slide->setEndValue(finalGeometry);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        // The animation deletes itself when done; as a child of the notice it also goes when the
        // notice is deleted in mid-slide.
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setGeometry(finalGeometry);
    }
    show();
    // Starting a running timer begins the count again, so a reused notice gets its full time.
    if (timeoutMs > 0)
        m_timeout->start(timeoutMs);
}

void PopupNotice::resizeEvent(QResizeEvent*) {
    // The content is laid out for the full size and anchored to the bottom
    // edge while the window grows.
    m_content->move(0, height() - m_content->height());
}

void PopupNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The gradient spans the whole content, not just the visible part, so the colours stay in
    // place while the window grows.
    const QRect area(m_content->geometry());
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, m_colour);
    gradient.setColorAt(1, Qt::white);
    p.fillRect(rect(), gradient);
    p.setPen(m_colour.darker(150));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PopupNotice::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        close();
}

// While the pointer rests on the notice it stays; it closes a while after
// the pointer leaves.
void PopupNotice::enterEvent(QEnterEvent*) {
    if (m_timeout->isActive()) {
        m_remainingMs = m_timeout->remainingTime();
        m_timeout->stop();
    }
}

void PopupNotice::leaveEvent(QEvent*) {
    // Zero means that no countdown was paused, as with a notice that has no time-out. With 300 ms
    // left the timer gets 1500, with 5000 left it gets 5000.
    if (m_remainingMs > 0)
        m_timeout->start(qMax(m_remainingMs, 1500));
    m_remainingMs = 0;
}

void PopupNotice::closeEvent(QCloseEvent* event) {
    // close() can be called again before the deferred deletion happens; the flag keeps the signal
    // to one.
    if (!m_closed) {
        m_closed = true;
        emit closed(this);
    }
    event->accept();
}

// ---- PopupNoticeManager ---------------------------------------------------

PopupNoticeManager::PopupNoticeManager(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("MSNPopUp"));
}

PopupNoticeManager::~PopupNoticeManager() {
    // The notices have no parent widget, so they are deleted here. A direct delete sends no close
    // event, so closed is not emitted.
    const QList<Placed> open = m_open;
    m_open.clear();
    for (const Placed& p : open)
        delete p.notice.data();
}

QList<PopupNotice*> PopupNoticeManager::notices() const {
    QList<PopupNotice*> result;
    for (const Placed& p : m_open)
        if (p.notice)
            result.append(p.notice);
    return result;
}

QRect PopupNoticeManager::placeFor(int slot, const QRect& workArea) const {
    // QRect::right() is left + width - 1, hence the + 1. In a 1920 x 1040 area at 0,0 the default
    // layout puts slot 0 at 1704,917 and slot 1 at 1704,794, which is 121 + 2 higher.
    const int x = workArea.right() + 1 - m_layout.startX - m_layout.size.width();
    const int bottom =
        workArea.bottom() + 1 - m_layout.startY - slot * (m_layout.size.height() + m_layout.margin);
    return QRect(x, bottom - m_layout.size.height(), m_layout.size.width(), m_layout.size.height());
}

void PopupNoticeManager::showNotice(const QString& title, const QString& text,
                                    const QColor& colour) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect workArea = screen->availableGeometry();
    const int step = m_layout.size.height() + m_layout.margin;
    // The margin is added because the topmost notice needs no gap above it: a height of 246 gives
    // (246 - 2 + 2) / 123 = 2 places, where 244 / 123 would give 1.
    const int slotCount =
        qMax(1, (workArea.height() - m_layout.startY + m_layout.margin) / qMax(1, step));

    // The lowest free place; when the column is full the oldest notice makes room.
    auto freeSlot = [this, slotCount] {
        for (int s = 0; s < slotCount; ++s) {
            const bool taken = std::any_of(m_open.cbegin(), m_open.cend(),
                                           [s](const Placed& p) { return p.slot == s; });
            if (!taken)
                return s;
        }
        return -1;
    };
    // Entries whose window is gone must leave first, or they would hold a place and could be
    // picked as the oldest notice below.
    m_open.removeIf([](const Placed& p) { return !p.notice; });
    const int slot = freeSlot();
    if (slot < 0 && !m_open.isEmpty()) {
        // The column is full: the oldest notice shows the new one in its place
        // (no new window, which matters when a busy channel raises many).
        Placed oldest = m_open.takeFirst();
        oldest.notice->setContent(title, text, colour);
        oldest.notice->popUp(placeFor(oldest.slot, workArea), false, m_layout.timeoutMs);
        // Goes to the end as the newest but keeps its slot, so successive notices reuse the
        // windows in turn.
        m_open.append(oldest);
        return;
    }

    auto* notice = new PopupNotice(title, text, colour, m_layout.size);
    m_open.append({notice, qMax(slot, 0)});
    connect(notice, &PopupNotice::closed, this, &PopupNoticeManager::noticeClosed);
    notice->popUp(placeFor(qMax(slot, 0), workArea), m_layout.animate, m_layout.timeoutMs);
}

void PopupNoticeManager::noticeClosed(PopupNotice* notice) {
    // Runs while the closing notice still exists, so its place is free at once; the other notices
    // stay where they are.
    m_open.removeIf([notice](const Placed& p) { return p.notice == notice || !p.notice; });
}

} // namespace brevlan
