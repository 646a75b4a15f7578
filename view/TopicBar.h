// TopicBar: one line above a channel's view showing the channel's topic with
// its formatting (colours, bold, underline), cut at the right edge; the
// whole topic, without codes, is its tool tip. Web addresses in the topic
// are links as in the message view: a hand over them, and a click opens
// them with the system's handler.
#pragma once

#include "view/LineStore.h"

#include <QFrame>
#include <QString>

class QTextLayout;

class TopicBar : public QFrame {
    Q_OBJECT
public:
    explicit TopicBar(QWidget* parent = nullptr);

    // The topic as received, with codes; empty: the channel has none.
    void setTopic(const QString& topic);
    const QString& topic() const { return m_topic; }
    // The topic as shown: its text without codes and its stretches.
    const StoredLine& shown() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The link under a point of the bar, as [start, end) of shown().text;
    // false when there is none.
    bool linkAt(const QPoint& point, int& start, int& end) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The area the topic is drawn in.
    QRect textRect() const;
    // Lays out the shown topic as one line; false when there is no text.
    bool layOut(QTextLayout& layout) const;
    // Where the laid-out line starts inside textRect().
    QPointF lineOrigin(const QTextLayout& layout) const;

    QString m_topic;
    StoredLine m_shown;
    // The link the left button went down on; -1 when none.
    int m_pressedStart = -1;
    int m_pressedEnd = -1;
};
