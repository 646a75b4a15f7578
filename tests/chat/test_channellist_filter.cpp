// The channel list's search and order: which rows a query shows and in what
// order, that a narrowed query (one more letter typed) picks the same rows as
// a fresh one, rows merged under a query, the list's place after a query, and
// the bar's controls driving the query.
#include "chat/ChannelListFilterBar.h"
#include "chat/ChannelListModel.h"
#include "chat/ChannelListView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Order = ChannelListQuery::Order;

const QString B(QChar(0x02));
const QString C(QChar(0x03));

QStringList shown(const ChannelListModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.row(i).section(' ', 0, 0);
    return out;
}

// Rows with Cyrillic and Latin names and topics, codes inside words and
// colour numbers that must not be found.
const QStringList kRows = {
    "#Чат 40 :Общий ЧАТ для всех",
    "#linux 120 :Debian, " + C + "4Wel" + B + "come" + B + " to the chat",
    "#ёлка 7 :Новый год",
    "#news 12 :" + C + "12,4" + "headlines",
    "#b12 3 :nothing here",
    "#quiet 3 :",
    "#Big 500 :чат обо всём",
};

void fill(ChannelListModel& m, const QStringList& rows) {
    for (const QString& r : rows)
        m.add(r);
    m.flush();
}

TEST(ChannelListQueryTest, TheQueryPicksRowsByTextAndUsersInItsOrder) {
    const struct {
        ChannelListQuery query;
        QStringList rows;
    } cases[] = {
        {{}, {"#b12", "#Big", "#linux", "#news", "#quiet", "#Чат", "#ёлка"}},
        // Letter case is ignored, Cyrillic included, in names and topics.
        {{"чат"}, {"#Big", "#Чат"}},
        {{"ЁЛК"}, {"#ёлка"}},
        {{"CHAT"}, {"#linux"}},
        // Codes inside a word do not hide it; colour numbers and user counts
        // are not searched.
        {{"welcome"}, {"#linux"}},
        {{"12"}, {"#b12"}},
        {{"4h"}, {}},
        {{"40"}, {}},
        // The name and the topic are searched separately.
        {{"#quiet "}, {}},
        // Bounds include their ends; 0 is no bound.
        {{"", 12}, {"#Big", "#linux", "#news", "#Чат"}},
        {{"", 0, 12}, {"#b12", "#news", "#quiet", "#ёлка"}},
        {{"", 7, 40}, {"#news", "#Чат", "#ёлка"}},
        {{"чат", 100}, {"#Big"}},
        // Orders: by name either way; by users with equal counts by name.
        {{"", 0, 0, Order::NameDescending},
         {"#ёлка", "#Чат", "#quiet", "#news", "#linux", "#Big", "#b12"}},
        {{"", 0, 0, Order::UsersDescending},
         {"#Big", "#linux", "#Чат", "#news", "#ёлка", "#b12", "#quiet"}},
        {{"", 0, 0, Order::UsersAscending},
         {"#b12", "#quiet", "#ёлка", "#news", "#Чат", "#linux", "#Big"}},
        {{"e", 5, 0, Order::UsersAscending}, {"#news", "#linux"}},
    };
    for (const auto& c : cases) {
        ChannelListModel model;
        fill(model, kRows);
        model.setQuery(c.query);
        EXPECT_EQ(shown(model), c.rows)
            << c.query.text.toStdString() << " " << c.query.minUsers << "-" << c.query.maxUsers;
    }
}

TEST(ChannelListQueryTest, TypingAndErasingShowWhatAFreshQueryShows) {
    QStringList rows;
    for (int i = 0; i < 300; ++i)
        rows << QStringLiteral("#c%1 %2 :topic %3 %4")
                    .arg(i)
                    .arg(i % 37)
                    .arg(i % 2 ? "Чат" : "chan")
                    .arg(i % 5 ? "" : "ЧАТИК");
    const ChannelListQuery steps[] = {
        {"ч"},
        {"ча"},
        {"чат"},
        {"чати"},
        {"чат"},
        {"чат", 5},
        {"чат", 5, 30},
        {"чат", 5, 20},
        {"чат", 5, 0},
        {"чат", 0, 0, Order::UsersDescending},
        {"чатик", 0, 0, Order::UsersDescending},
        {"c"},
        {""},
    };
    ChannelListModel typed;
    fill(typed, rows);
    for (const ChannelListQuery& step : steps) {
        typed.setQuery(step);
        ChannelListModel fresh;
        fresh.setQuery(step);
        fill(fresh, rows);
        EXPECT_EQ(shown(typed), shown(fresh))
            << step.text.toStdString() << " " << step.minUsers << "-" << step.maxUsers;
    }
}

TEST(ChannelListQueryTest, RowsMergedLaterFollowTheQueryAndAClearKeepsIt) {
    ChannelListModel model;
    model.setQuery({"чат", 0, 0, Order::UsersDescending});
    fill(model, {"#a 5 :чат", "#b 9 :нет"});
    fill(model, {"#c 50 :ЧАТ", "#d 1 :Чат"});
    EXPECT_EQ(shown(model), (QStringList{"#c", "#a", "#d"}));
    EXPECT_EQ(model.listedCount(), 4);
    model.clear();
    fill(model, {"#e 2 :чат", "#f 3 :x"});
    EXPECT_EQ(shown(model), QStringList{"#e"});
}

TEST(ChannelListQueryTest, SearchTextsAreMadeAheadWhileIdleRowsMergedLaterIncluded) {
    ChannelListModel model;
    fill(model, kRows);
    EXPECT_FALSE(model.searchPrepared());
    model.prepareSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.searchPrepared(); }, 3000));
    fill(model, {"#new 8 :свежий ЧАТ"});
    EXPECT_FALSE(model.searchPrepared());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.searchPrepared(); }, 3000));
    model.setQuery({"Чат"});
    EXPECT_EQ(shown(model), (QStringList{"#Big", "#new", "#Чат"}));
    // Without a search, a new listing starts without them until asked again.
    model.setQuery({});
    model.clear();
    fill(model, {"#a 1 :x"});
    QTest::qWait(50);
    EXPECT_FALSE(model.searchPrepared());
}

TEST(ChannelListQueryTest, UserCountsAndSearchTextsOfOddRows) {
    const struct {
        QString row;
        int users;
        QString key;
    } cases[] = {
        {"#a 12 :Topic", 12, "#A\nTOPIC"},
        {"#a", 0, "#A\n"},
        {"#a :no count", 0, "#A\nNO COUNT"},
        {"#a   7   :spaced", 7, "#A\nSPACED"},
        {"#a 99999999999 :huge", 100'000'000, "#A\nHUGE"},
        {"#a 5x :odd", 5, "#A\nX :ODD"},
        {"#Щ 1 :" + C + "4,8ёЁ" + B + "b", 1, "#Щ\nЁЁB"},
        {"", 0, "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelListModel::usersOf(c.row), c.users) << c.row.toStdString();
        EXPECT_EQ(ChannelListModel::searchKeyOf(c.row), c.key) << c.row.toStdString();
    }
}

TEST(ChannelListQueryTest, ANarrowerQueryIsOneThatCanOnlyLeaveRowsOut) {
    const struct {
        ChannelListQuery before, after;
        bool narrows;
    } cases[] = {
        {{"ч"}, {"ча"}, true},
        {{"ча"}, {"ч"}, false},
        {{"a"}, {"ba"}, true},
        {{""}, {"x", 3, 9}, true},
        {{"", 3}, {"", 2}, false},
        {{"", 0, 9}, {"", 0, 0}, false},
        {{"", 0, 9}, {"", 0, 10}, false},
        {{"", 0, 9}, {"", 0, 8}, true},
        {{"x"}, {"x", 0, 0, Order::UsersAscending}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.after.narrows(c.before), c.narrows)
            << c.before.text.toStdString() << " -> " << c.after.text.toStdString();
}

// ---- The list's place and the bar -------------------------------------------------

class ChannelListFilterViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QStringList rows;
        for (int i = 0; i < 400; ++i)
            rows << QStringLiteral("#m%1 %2 :%3")
                        .arg(i, 3, 10, QLatin1Char('0'))
                        .arg(i % 50)
                        .arg(i % 3 ? "keep" : "drop");
        fill(*view.rows(), rows);
        view.doItemsLayout();
    }
    QString topRow() { return view.rows()->row(view.indexAt(QPoint(0, 0)).row()); }
    ChannelListView view;
};

TEST_F(ChannelListFilterViewTest, TheTopRowAndTheSelectionStayWhileShown) {
    const QString top = "#m200 0 :keep";
    view.scrollTo(view.rows()->index(view.rows()->indexOf(top)), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(topRow(), top);
    const QString selected = "#m202 2 :keep";
    view.selectRow(view.rows()->indexOf(selected));
    QScrollBar* bar = view.verticalScrollBar();
    view.rows()->setQuery({"keep"});
    EXPECT_EQ(topRow(), top);
    EXPECT_EQ(view.rows()->row(view.selectedRow()), selected);
    // A new order shows the selected row; without one, the start.
    view.rows()->setQuery({"keep", 0, 0, Order::UsersDescending});
    EXPECT_EQ(view.rows()->row(view.selectedRow()), selected);
    EXPECT_TRUE(view.viewport()->rect().intersects(
        view.visualRect(view.rows()->index(view.selectedRow()))));
    view.clearSelection();
    bar->setValue(bar->maximum() / 2);
    view.rows()->setQuery({"keep", 0, 0, Order::NameDescending});
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(topRow(), "#m398 48 :keep");
}

TEST_F(ChannelListFilterViewTest, TheBarsFieldsAndHeaderSetTheQuery) {
    ChannelListFilterBar bar(view.rows());
    bar.resize(400, 60);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.shownLabel()->text(), "Каналов: 400");
    // Going to the search field makes the rows ready for the search.
    bar.activateWindow();
    bar.searchEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rows()->searchPrepared(); }, 3000));
    QTest::keyClicks(bar.searchEdit(), "DRO");
    bar.minUsersEdit()->setValue(10);
    bar.maxUsersEdit()->setValue(19);
    EXPECT_EQ(view.rows()->query(), ChannelListQuery{}); // applied once, after the edits
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rows()->query().text == "DRO"; }, 2000));
    EXPECT_EQ(view.rows()->query(), (ChannelListQuery{"DRO", 10, 19}));
    EXPECT_EQ(bar.shownLabel()->text(),
              QStringLiteral("Каналов: %1 из 400").arg(view.rows()->rowCount()));
    EXPECT_EQ(view.rows()->row(0), "#m012 12 :drop");

    // A click on a column sorts by it; the users column starts with the
    // largest; a second click reverses.
    QHeaderView* header = bar.header();
    const auto click = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        bar.apply();
        return view.rows()->query().order;
    };
    EXPECT_EQ(click(ChannelListFilterBar::UsersColumn), Order::UsersDescending);
    EXPECT_EQ(view.rows()->row(0), "#m069 19 :drop");
    EXPECT_EQ(click(ChannelListFilterBar::UsersColumn), Order::UsersAscending);
    EXPECT_EQ(click(ChannelListFilterBar::NameColumn), Order::NameAscending);
    EXPECT_EQ(click(ChannelListFilterBar::NameColumn), Order::NameDescending);
    EXPECT_EQ(view.rows()->row(0), "#m369 19 :drop");
}

} // namespace
