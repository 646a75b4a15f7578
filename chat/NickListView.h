// The nick list control of a channel page: a list view over the page's
// NickList (its model), one row per member, one row selected at most.
#pragma once

#include <QListView>
#include <QString>

class NickList;

class NickListView : public QListView {
    Q_OBJECT
public:
    explicit NickListView(QWidget* parent = nullptr);

    // The list shown (made with the view).
    NickList* nicks() const { return m_nicks; }
    int count() const;
    // The entry of row (its prefix included); empty outside the list.
    QString entry(int row) const;
    // The row of the current entry, or -1.
    int currentRow() const;
    // Makes row current and selects it (-1: no current entry, none selected).
    void setCurrentRow(int row);
    // The current entry when it is also selected, else empty.
    QString selectedEntry() const;
    // Where row is drawn in the viewport.
    QRect rowRect(int row) const;

private:
    NickList* m_nicks;
};
