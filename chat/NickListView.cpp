/*
 * Answers every row question from the nick list model it creates as its own child, while Qt's
 * current index and selection model decide which entry counts as chosen.
 */
#include "chat/NickListView.h"

#include "chat/NickList.h"

NickListView::NickListView(QWidget* parent) : QListView(parent), m_nicks(new NickList(this)) {
    setModel(m_nicks);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row has the same height: the view then lays out a long list at once.
    setUniformItemSizes(true);
}

int NickListView::count() const {
    return m_nicks->count();
}

QString NickListView::entry(int row) const {
    return m_nicks->entryAt(row);
}

int NickListView::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void NickListView::setCurrentRow(int row) {
    // The model gives an invalid index for a row outside the list, -1 included, so such a row
    // clears the choice.
    const QModelIndex index = m_nicks->index(row, 0);
    if (!index.isValid()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString NickListView::selectedEntry() const {
    const QModelIndex index = currentIndex();
    // An index can stay current after its selection was cleared; it then counts as no choice.
    if (!index.isValid() || !selectionModel()->isSelected(index))
        return {};
    return m_nicks->entryAt(index.row());
}

QRect NickListView::rowRect(int row) const {
    return visualRect(m_nicks->index(row, 0));
}
