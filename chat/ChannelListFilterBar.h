// The bar above the channel list: a search field (channel name and topic,
// ignoring case), the least and the most users a shown channel has, how many
// rows are shown of how many, and a header with a "Канал" and a
// "Пользователи" column whose click sorts the list by that column (a second
// click reverses the order). Edits are applied as the user types; edits that
// arrive together are applied once. When the search field gets the focus the
// rows are made ready for a search while the user is still to type.
#pragma once

#include "chat/ChannelListQuery.h"

#include <QTimer>
#include <QWidget>

class ChannelListModel;
class QHeaderView;
class QLabel;
class QLineEdit;
class QSpinBox;

class ChannelListFilterBar : public QWidget {
    Q_OBJECT
public:
    // Columns of the header.
    enum Column { NameColumn, UsersColumn };

    ChannelListFilterBar(ChannelListModel* rows, QWidget* parent = nullptr);

    // The query the controls describe (applied to the rows shortly after an
    // edit).
    ChannelListQuery query() const;
    // Applies the controls' query to the rows now.
    void apply();

    QLineEdit* searchEdit() const { return m_search; }
    QSpinBox* minUsersEdit() const { return m_minUsers; }
    QSpinBox* maxUsersEdit() const { return m_maxUsers; }
    QHeaderView* header() const { return m_header; }
    QLabel* shownLabel() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCounts();

    ChannelListModel* m_rows;
    QLineEdit* m_search;
    QSpinBox* m_minUsers;
    QSpinBox* m_maxUsers;
    QLabel* m_shown;
    QHeaderView* m_header;
    QTimer m_apply;
};
