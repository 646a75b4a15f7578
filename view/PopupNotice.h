// Pop-up notices: a small window with a title, a text and a gradient that
// slides in at the bottom-right corner of the screen's work area; later
// notices stack above earlier ones. A notice never takes the keyboard focus,
// closes after a few seconds or when clicked, and shows its texts as plain text.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace brevlan {

// What the alerts need of a notice display.
class NoticeDisplay {
public:
    virtual ~NoticeDisplay() = default;
    // Shows a new notice; returns at once.
    virtual void showNotice(const QString& title, const QString& text, const QColor& colour) = 0;
};

// One notice window, 200 x 121 by default. Children: QLabel "title" (bold,
// elided to one line), QLabel "text" (centred, broken into the lines that fit,
// the last one elided), QLabel "icon" at 3,3.
class PopupNotice : public QWidget {
    Q_OBJECT
public:
    PopupNotice(const QString& title, const QString& text, const QColor& colour, QSize size);

    // The texts as given (the labels show what fits of them).
    QString title() const { return m_fullTitle; }
    QString text() const { return m_fullText; }
    QColor colour() const { return m_colour; }

    // Shows other texts and colour in the same window.
    void setContent(const QString& title, const QString& text, const QColor& colour);

    // Slides the window in to its final geometry (or places it there at once
    // when animate is false) and closes it after timeoutMs (0: never).
    void popUp(const QRect& finalGeometry, bool animate, int timeoutMs);
    QRect finalGeometry() const { return m_final; }

signals:
    // Emitted once, when the notice has closed (time-out or click).
    void closed(brevlan::PopupNotice* notice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_content;
    QLabel* m_title;
    QLabel* m_text;
    QString m_fullTitle;
    QString m_fullText;
    QColor m_colour;
    QRect m_final;
    QTimer* m_timeout;
    int m_remainingMs = 0;
    bool m_closed = false;
};

// Shows notices and places them (object name "MSNPopUp"): the first at the
// bottom-right of the primary screen's work area, startX from the right edge
// and startY from the bottom; each further one above the lowest free place,
// margin pixels apart. A closed notice frees its place for the next one; when
// the column is full, the oldest notice is reused for the new one.
// Where the notices go and how long they stay.
struct NoticeLayout {
    QSize size{200, 121};
    int margin = 2;       // between stacked notices
    int startX = 16;      // from the right edge of the work area
    int startY = 2;       // from the bottom edge of the work area
    int timeoutMs = 8000; // 0: a notice stays until it is clicked
    bool animate = true;  // slide in
};

class PopupNoticeManager : public QObject, public NoticeDisplay {
    Q_OBJECT
public:
    explicit PopupNoticeManager(QObject* parent = nullptr);
    ~PopupNoticeManager() override;

    void showNotice(const QString& title, const QString& text, const QColor& colour) override;

    // Notices now open, oldest first.
    QList<PopupNotice*> notices() const;

    // Look and timing of the notices shown from now on.
    const NoticeLayout& layout() const { return m_layout; }
    void setLayout(const NoticeLayout& layout) { m_layout = layout; }

    // Where a notice in place slot (0 = lowest) goes within workArea.
    QRect placeFor(int slot, const QRect& workArea) const;

private:
    void noticeClosed(PopupNotice* notice);

    struct Placed {
        QPointer<PopupNotice> notice;
        int slot;
    };
    QList<Placed> m_open;
    NoticeLayout m_layout;
};

} // namespace brevlan
