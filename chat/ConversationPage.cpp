#include "chat/ConversationPage.h"

#include "chat/NickListView.h"
#include "view/InputLine.h"
#include "view/MessageView.h"
#include "view/Smileys.h"
#include "view/TopicBar.h"

#include <QEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kPanelHeight = 21;
constexpr int kInputMaxLength = 510;
constexpr int kNickListWidth = 120;
constexpr int kChannelListViewHeight = 41;

} // namespace

ConversationPage::ConversationPage(Kind kind, const QString& name, const QString& caption,
                                   PagePicture picture, const QList<QImage>& smileys, int width)
    : m_kind(kind), m_caption(caption), m_picture(picture), m_inputWidth(width) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    switch (kind) {
    case Kind::Server:
        // The view above a 21-pixel panel with the input line.
        // Shown at start: its line is made at once, with a command to try.
        buildInputPanel();
        edit()->setText(QStringLiteral("/join #hack,#anekdot"));
        m_memo = buildView("_IRCMemo", this);
        layout->addWidget(m_memo, 1);
        layout->addWidget(m_panel);
        return;
    case Kind::ChannelList:
        // A 41-pixel view at the top; the list goes below it.
        m_memo = buildView("_IRCMemo", this);
        m_memo->setFixedHeight(kChannelListViewHeight);
        layout->addWidget(m_memo);
        return;
    case Kind::Channel:
    case Kind::Private:
        break;
    }

    buildInputPanel();
    // Made on its own before it joins the page: a view starts at the size of
    // a window, which a hidden page keeps until it is first shown, so lines
    // arriving meanwhile are not cut into many narrow display lines.
    m_memo = buildView("_IRCMemo", nullptr);
    m_memo->clear();
    m_memo->setSmileys(defaultSmileyTable());
    m_memo->setSmileyImages(smileys);
    if (kind == Kind::Channel) {
        m_topicBar = new TopicBar(this);
        m_topicBar->setObjectName(name + QLatin1String("_Topic"));
        layout->addWidget(m_topicBar);
        connect(m_memo, &MessageView::doubleClicked, this, &ConversationPage::viewDoubleClicked);
        m_nickList = new NickListView;
        m_nickList->setObjectName(name + QLatin1String("_ListBox"));
        m_nickList->setContextMenuPolicy(Qt::CustomContextMenu);
        m_nickList->setMouseTracking(true);
        m_nickList->viewport()->installEventFilter(this);
        // The splitter holds the view and, right of its handle, the nick list.
        m_splitter = new QSplitter(Qt::Horizontal, this);
        m_splitter->setObjectName(name + QLatin1String("_Splitter"));
        m_splitter->setChildrenCollapsible(false);
        m_splitter->addWidget(m_memo);
        m_splitter->addWidget(m_nickList);
        m_splitter->setStretchFactor(0, 1);
        m_splitter->setStretchFactor(1, 0);
        m_splitter->setSizes({width - kNickListWidth, kNickListWidth});
        layout->addWidget(m_splitter, 1);
    } else {
        layout->addWidget(m_memo, 1);
    }
    layout->addWidget(m_panel);
}

MessageView* ConversationPage::buildView(const char* suffix, QWidget* parent) {
    auto* view = new MessageView(parent);
    view->setObjectName(objectName() + QLatin1String(suffix));
    view->setReadOnly(true);
    if (m_kind != Kind::ChannelList)
        connect(view, &MessageView::mouseReleased, this, &ConversationPage::released);
    return view;
}

void ConversationPage::buildInputPanel() {
    m_panel = new QWidget(this);
    m_panel->setObjectName(objectName() + QLatin1String("_Panel"));
    m_panel->setFixedHeight(kPanelHeight);
}

QLineEdit* ConversationPage::edit() {
    if (!m_edit && m_panel)
        buildEdit();
    return m_edit;
}

void ConversationPage::buildEdit() {
    m_edit = new InputLine(m_panel);
    m_edit->setObjectName(objectName() + QLatin1String("_Edit"));
    m_edit->setMaxLength(kInputMaxLength);
    // Text pasted with line breaks stays one line: each break becomes a blank,
    // so what is sent, shown and logged is the same text.
    QLineEdit* line = m_edit;
    connect(line, &QLineEdit::textChanged, line, [line](const QString& text) {
        if (!text.contains(u'\r') && !text.contains(u'\n'))
            return;
        const int caret = line->cursorPosition();
        QString oneLine = text;
        oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        line->setText(oneLine);
        line->setCursorPosition(std::min(caret, int(oneLine.size())));
    });
    m_edit->setGeometry(0, 0, m_inputWidth, kPanelHeight);
    if (m_panel->isVisible())
        m_edit->show();
    emit editMade(m_edit);
}

void ConversationPage::addListView(QWidget* bar, QWidget* list) {
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->addWidget(bar);
        box->addWidget(list, 1);
    }
}

void ConversationPage::setInputWidth(int width) {
    m_inputWidth = width;
    if (m_edit)
        m_edit->resize(width, kPanelHeight);
}

void ConversationPage::showEvent(QShowEvent* event) {
    // A page on screen shows its input line.
    edit();
    QWidget::showEvent(event);
}

bool ConversationPage::eventFilter(QObject* watched, QEvent* event) {
    // Mouse releases over the nick list return the focus to the input line.
    if (event->type() == QEvent::MouseButtonRelease)
        emit released();
    return QWidget::eventFilter(watched, event);
}
