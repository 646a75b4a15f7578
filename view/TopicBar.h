// TopicBar: one line above a channel's view showing the channel's topic with
// its formatting (colours, bold, underline), cut at the right edge; the
// whole topic, without codes, is its tool tip.
#pragma once

#include "view/LineStore.h"

#include <QFrame>
#include <QString>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_topic;
    StoredLine m_shown;
};
