// What the channel list shows of its rows and in what order: the rows whose
// channel name or topic contains a text (ignoring letter case, as the
// program's upper-casing does, Cyrillic included) and whose user count lies
// within bounds, sorted by name or by user count.
#pragma once

#include <QString>

struct ChannelListQuery {
    enum class Order { NameAscending, NameDescending, UsersAscending, UsersDescending };

    QString text;     // searched in the name and the plain topic; empty: every row
    int minUsers = 0; // at least this many users; 0: no lower bound
    int maxUsers = 0; // at most this many users; 0: no upper bound
    Order order = Order::NameAscending;

    bool operator==(const ChannelListQuery&) const = default;

    // True when some row may be left out.
    bool filters() const { return !text.isEmpty() || minUsers > 0 || maxUsers > 0; }
    bool acceptsUsers(int users) const {
        return users >= minUsers && (maxUsers <= 0 || users <= maxUsers);
    }
    // True when every row this query shows is shown by `wider` too, in the
    // same order (a longer search text, tighter bounds), so the rows it shows
    // can be picked from those `wider` shows.
    bool narrows(const ChannelListQuery& wider) const {
        return order == wider.order && text.contains(wider.text) && minUsers >= wider.minUsers &&
               (wider.maxUsers <= 0 || (maxUsers > 0 && maxUsers <= wider.maxUsers));
    }
};
