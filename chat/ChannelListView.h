// The channel list control: a list view over ChannelListModel whose rows are
// drawn with their formatting codes and wrapped to the list's width.
//
// Heights are cached per row with the width they were measured at. A new row
// is measured once when the view first lays it out. After the width changes
// the rows being painted are measured again at once, and the remaining rows
// in short slices while the program is idle, so a resize of a long list costs
// a few rows per paint, not the whole list.
#pragma once

#include "chat/ChannelListModel.h"

#include <QListView>
#include <QTimer>
#include <memory>

class ChannelRowMetrics;

class ChannelListView : public QListView {
    Q_OBJECT
public:
    explicit ChannelListView(QWidget* parent = nullptr);
    ~ChannelListView() override;

    ChannelListModel* rows() const { return m_model; }

    // The width rows are wrapped to: the client width less a vertical scroll
    // bar's width, whether or not the scroll bar is showing.
    int availableWidth() const { return m_availableWidth; }
    // The row's height at the current width (measured now).
    int measureRow(int index) const;
    // The row's height as the view lays it out (the cached one).
    int rowHeight(int index) const;
    const ChannelRowMetrics& metrics() const { return *m_metrics; }

    // The selected row's index, or -1.
    int selectedRow() const;
    void selectRow(int index);

    // Re-measures every row whose height was taken at another width (the
    // idle pass does this in slices; tests and benchmarks call it directly).
    void remeasureAll();

    // Used by the row delegate.
    int heightForLayout(int index) const;
    void checkHeightOnPaint(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Takes the width rows wrap to from the widget's size and style; starts
    // the idle re-measuring when it changed.
    void widthMayHaveChanged();
    void remeasureSlice();
    void heightsChanged();
    // Re-measures the rows in view whose height was taken at another width;
    // true when a height changed.
    bool remeasureRowsInView();
    // Around a merge of new rows: the selected row stays selected and, in a
    // scrolled list, the row at the top stays where it was.
    void rememberPlace();
    void restorePlace();

    ChannelListModel* m_model;
    std::unique_ptr<ChannelRowMetrics> m_metrics;
    QTimer m_remeasure;
    int m_remeasureNext = 0;
    int m_availableWidth = 0;
    QString m_selectedText;
    bool m_hadSelection = false;
    ChannelListQuery::Order m_order = ChannelListQuery::Order::NameAscending;
    QString m_topText;
    int m_topOffset = 0;
    bool m_scrolled = false;
    bool m_layoutQueued = false;
};
