#include "chat/ChannelListFilterBar.h"

#include "chat/ChannelListModel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>

namespace {

constexpr int kMostUsers = 999'999;

QSpinBox* usersEdit(const char* name, const QString& none, QWidget* parent) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(0, kMostUsers);
    // 0 is no bound; the field says so instead of showing the number.
    edit->setSpecialValueText(none);
    edit->setAccelerated(true);
    return edit;
}

} // namespace

ChannelListFilterBar::ChannelListFilterBar(ChannelListModel* rows, QWidget* parent)
    : QWidget(parent), m_rows(rows) {
    setObjectName(QStringLiteral("Channels_Filter_Panel"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Channels_Filter_Edit"));
    m_search->setPlaceholderText(QStringLiteral("Поиск по названию и теме"));
    m_search->setClearButtonEnabled(true);
    m_minUsers = usersEdit("Channels_MinUsers_SpinEdit", QStringLiteral("любое"), this);
    m_maxUsers = usersEdit("Channels_MaxUsers_SpinEdit", QStringLiteral("любое"), this);
    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("Channels_Shown_Label"));

    // The header is a header view over an empty model of two columns, so it
    // looks and clicks like the header of a table.
    auto* columns = new QStandardItemModel(0, 2, this);
    columns->setHorizontalHeaderLabels({QStringLiteral("Канал"), QStringLiteral("Пользователи")});
    // The first click on the user count shows the largest channels first.
    columns->setHeaderData(UsersColumn, Qt::Horizontal, int(Qt::DescendingOrder),
                           Qt::InitialSortOrderRole);
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setObjectName(QStringLiteral("Channels_Sort_Header"));
    m_header->setModel(columns);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(NameColumn, Qt::AscendingOrder);
    m_header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_header->setSectionResizeMode(UsersColumn, QHeaderView::ResizeToContents);
    // As high as its captions, however tall the page (a scroll area's
    // least height would make room for scroll bars it never shows).
    m_header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header->setFixedHeight(m_header->sizeHint().height());

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 4, 0);
    fields->addWidget(m_search, 1);
    fields->addWidget(new QLabel(QStringLiteral("Пользователей от"), this));
    fields->addWidget(m_minUsers);
    fields->addWidget(new QLabel(QStringLiteral("до"), this));
    fields->addWidget(m_maxUsers);
    fields->addWidget(m_shown);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(fields);
    layout->addWidget(m_header);

    m_apply.setSingleShot(true);
    m_apply.setInterval(0);
    connect(&m_apply, &QTimer::timeout, this, &ChannelListFilterBar::apply);
    const auto later = [this] { m_apply.start(); };
    connect(m_search, &QLineEdit::textChanged, this, later);
    connect(m_minUsers, &QSpinBox::valueChanged, this, later);
    connect(m_maxUsers, &QSpinBox::valueChanged, this, later);
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, later);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &ChannelListFilterBar::showCounts);
    m_search->installEventFilter(this);
    showCounts();
}

ChannelListQuery ChannelListFilterBar::query() const {
    using Order = ChannelListQuery::Order;
    const bool descending = m_header->sortIndicatorOrder() == Qt::DescendingOrder;
    const Order order = m_header->sortIndicatorSection() == UsersColumn
                            ? (descending ? Order::UsersDescending : Order::UsersAscending)
                            : (descending ? Order::NameDescending : Order::NameAscending);
    return ChannelListQuery{m_search->text(), m_minUsers->value(), m_maxUsers->value(), order};
}

// The search field got the focus: the rows' search texts are made while the
// user is still to type.
bool ChannelListFilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::FocusIn)
        m_rows->prepareSearch();
    return QWidget::eventFilter(watched, event);
}

void ChannelListFilterBar::apply() {
    m_apply.stop();
    m_rows->setQuery(query());
}

void ChannelListFilterBar::showCounts() {
    const int listed = m_rows->listedCount();
    m_shown->setText(m_rows->query().filters()
                         ? QStringLiteral("Каналов: %1 из %2").arg(m_rows->rowCount()).arg(listed)
                         : QStringLiteral("Каналов: %1").arg(listed));
}
