/*
 * Holds the pages as tabs of one control, which decides their order, and beside it an index from
 * upper-cased caption to pages for look-up regardless of case. Pages enter both through addPage;
 * setCaption and destroyPage keep the two in step. A change of tab runs through currentChanged,
 * which sets the read mark of the page left and announces the new one. A destroyed page leaves
 * tabs and index at once but is deleted later, so code still running on it can finish.
 */
#include "chat/PageSet.h"

#include "chat/DisplayLine.h"
#include "platform/QtText.h"
#include "view/MessageView.h"
#include "view/NickColours.h"
#include "view/WrappingTabBar.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace {

// The pictures run from tab00.png to tab18.png, and the int value of a PagePicture is the position
// in m_icons. A new picture needs both its resource file and a higher count here.
constexpr int kTabPictureCount = 19;

// A tab shows "&" as an accelerator mark; captions are shown as they stand.
QString tabLabel(const QString& caption) {
    QString label = caption;
    label.replace(QLatin1Char('&'), QLatin1String("&&"));
    return label;
}

} // namespace

PageSet::PageSet(QWidget* window, QList<QImage> smileys)
    : QObject(window), m_control(new WrappingTabWidget(window)), m_smileys(std::move(smileys)),
      m_inputWidth(window->width()) {
    for (int i = 0; i < kTabPictureCount; ++i)
        m_icons.push_back(
            QIcon(QStringLiteral(":/chat/tabs/tab%1.png").arg(i, 2, 10, QLatin1Char('0'))));

    m_control->setObjectName(QStringLiteral("Irc_PageControl"));
    m_control->setTabPosition(QTabWidget::South);
    m_control->setDocumentMode(true);
    // Document mode lets the tabs stretch; they keep their own widths.
    m_control->tabBar()->setExpanding(false);

    // The server page goes in first, so it has index 0, which is made current below.
    m_serverPage = addPage(new ConversationPage(
        ConversationPage::Kind::Server, QStringLiteral("Irc_Server"), QStringLiteral("Сервер"),
        PagePicture::Server, m_smileys, m_inputWidth));
    m_channelListPage = addPage(new ConversationPage(
        ConversationPage::Kind::ChannelList, QStringLiteral("Channels"), QStringLiteral("Каналы"),
        PagePicture::ChannelList, m_smileys, m_inputWidth));
    setTabVisible(m_channelListPage, false);
    m_control->setCurrentIndex(0);
    // The two fixed pages are added before currentChanged is connected, so no pageShown is emitted
    // for them and the page shown has to be recorded by hand.
    m_shownPage = m_serverPage;
    connect(m_control, &QTabWidget::currentChanged, this, &PageSet::currentChanged);
    window->installEventFilter(this);
}

PageSet::~PageSet() {
    // Closed pages have no parent, so those whose delayed deletion has not run yet are deleted
    // here. The QPointers of pages already gone are null, and deleting null does nothing.
    for (const QPointer<ConversationPage>& page : std::as_const(m_closedPages))
        delete page.data();
    m_closedPages.clear();
}

ConversationPage* PageSet::addPage(ConversationPage* page) {
    // setViewSettings reaches only the pages present when it is called, so a later page takes the
    // stored setting here.
    if (page->memo())
        page->memo()->setTimestampsShown(m_viewSettings.timestamps);
    // The tab must exist before addToIndex runs, since that step asks for the page's tab index to
    // keep the order. The text starts empty because setTabText is what doubles each "&".
    const int index = m_control->addTab(page, m_icons.value(int(page->picture())), QString());
    setTabText(index, page->caption());
    addToIndex(page);
    return page;
}

// ---- Look-up ------------------------------------------------------------------------

int PageSet::count() const {
    return m_control->count();
}

ConversationPage* PageSet::page(int index) const {
    return static_cast<ConversationPage*>(m_control->widget(index));
}

int PageSet::indexOf(const ConversationPage* page) const {
    // -1 for null and for a page already taken out by destroyPage; other methods use it to
    // recognise a closed page.
    return page ? m_control->indexOf(const_cast<ConversationPage*>(page)) : -1;
}

ConversationPage* PageSet::activePage() const {
    return static_cast<ConversationPage*>(m_control->currentWidget());
}

void PageSet::setActivePage(ConversationPage* page) {
    const int index = indexOf(page);
    if (index < 0)
        return;
    // The tab may be hidden, as the channel list's is at the start, so it is shown before it
    // becomes current. selectPage leaves the visibility alone.
    m_control->setTabVisible(index, true);
    m_control->setCurrentIndex(index);
}

void PageSet::selectPage(ConversationPage* page) {
    m_control->setCurrentIndex(indexOf(page));
}

bool PageSet::isTabVisible(const ConversationPage* page) const {
    const int index = indexOf(page);
    return index >= 0 && m_control->isTabVisible(index);
}

void PageSet::setTabVisible(ConversationPage* page, bool visible) {
    const int index = indexOf(page);
    if (index >= 0)
        m_control->setTabVisible(index, visible);
}

QVector<ConversationPage*> PageSet::pagesByCaption(const QString& name) const {
    return m_byCaption.value(brevlan::upperCase(name));
}

ConversationPage* PageSet::findPage(const QString& name) const {
    const auto it = m_byCaption.constFind(brevlan::upperCase(name));
    // Several pages may share one key; the vector is in tab order, so the leftmost page wins.
    return it == m_byCaption.cend() || it->isEmpty() ? nullptr : it->front();
}

QVector<ConversationPage*> PageSet::pagesByExactCaption(const QString& caption) const {
    QVector<ConversationPage*> out;
    const auto it = m_byCaption.constFind(brevlan::upperCase(caption));
    if (it == m_byCaption.cend())
        return out;
    // The key ignores case, so "Anna" and "anna" sit in the same vector; this comparison keeps
    // only the exact spelling.
    for (ConversationPage* p : *it)
        if (p->caption() == caption)
            out.push_back(p);
    return out;
}

ConversationPage* PageSet::pageByName(const QString& name) const {
    for (int i = 0; i < count(); ++i)
        if (page(i)->objectName() == name)
            return page(i);
    return nullptr;
}

MessageView* PageSet::serverView() const {
    return m_serverPage->memo();
}

MessageView* PageSet::activeView() const {
    ConversationPage* p = activePage();
    return p ? p->memo() : nullptr;
}

QLineEdit* PageSet::activeInputLine() const {
    ConversationPage* p = activePage();
    return p ? p->edit() : nullptr;
}

QString PageSet::activeCaption() const {
    ConversationPage* p = activePage();
    return p ? p->caption() : QString();
}

// ---- Captions and pictures -------------------------------------------------------------

void PageSet::setCaption(ConversationPage* page, const QString& caption) {
    if (!page || page->m_caption == caption)
        return;
    const int index = indexOf(page);
    // A page already taken out of the page control (closed, awaiting its
    // deletion) keeps out of the look-up.
    if (index < 0) {
        page->m_caption = caption;
        return;
    }
    // The old entry must go first: addToIndex overwrites m_upperCaption, the key removeFromIndex
    // searches by. Renaming "Ann" to "Bob" takes the page out of "ANN" and files it under "BOB";
    // in the reverse order the entry under "ANN" would stay behind.
    removeFromIndex(page);
    page->m_caption = caption;
    addToIndex(page);
    setTabText(index, caption);
}

void PageSet::setPicture(ConversationPage* page, PagePicture picture) {
    if (!page || page->m_picture == picture)
        return;
    page->m_picture = picture;
    const int index = indexOf(page);
    if (index >= 0)
        m_control->setTabIcon(index, m_icons.value(int(picture)));
}

void PageSet::setTabText(int index, const QString& caption) {
    m_control->setTabText(index, tabLabel(caption));
}

void PageSet::addToIndex(ConversationPage* page) {
    page->m_upperCaption = brevlan::upperCase(page->m_caption);
    QVector<ConversationPage*>& pages = m_byCaption[page->m_upperCaption];
    // Keep page order: a page is added either at the end of the control or
    // (on a rename) somewhere inside it.
    const int index = indexOf(page);
    auto at = pages.end();
    // With pages at tabs 2 and 7 under this key, a page renamed at tab 5 goes in before the one at
    // 7. When none lies further right, it goes to the end.
    if (index >= 0)
        at = std::find_if(pages.begin(), pages.end(),
                          [&](ConversationPage* p) { return indexOf(p) > index; });
    pages.insert(at, page);
}

void PageSet::removeFromIndex(ConversationPage* page) {
    const auto it = m_byCaption.find(page->m_upperCaption);
    if (it == m_byCaption.end())
        return;
    it->removeAll(page);
    // Emptied keys are dropped, so the index does not grow with every caption ever used.
    if (it->isEmpty())
        m_byCaption.erase(it);
}

// ---- Creating and destroying -------------------------------------------------------------

ConversationPage* PageSet::createChannelPage(const QString& channel) {
    auto* page = new ConversationPage(ConversationPage::Kind::Channel,
                                      QStringLiteral("TabSheet%1").arg(m_pageCounter++), channel,
                                      PagePicture::Channel, m_smileys, m_inputWidth);
    addPage(page);
    // Emitted once the page has its tab and index entry, so receivers can already look it up;
    // NickListMenu attaches its handlers to the nick list at this point.
    emit pageCreated(page);
    return page;
}

ConversationPage* PageSet::createPrivatePage(const QString& nick, PagePicture picture,
                                             const QString& author, const QString& text) {
    if (nick.isEmpty())
        return nullptr;
    QString caption = nick;
    if (caption.front() == QChar(0x044F)) // "я" becomes "Я"
        caption[0] = QChar(0x042F);
    auto* page = new ConversationPage(ConversationPage::Kind::Private,
                                      QStringLiteral("TabSheet%1").arg(m_pageCounter++), caption,
                                      picture, m_smileys, m_inputWidth);
    addPage(page);
    emit pageCreated(page);
    // The first line is written after pageCreated, so receivers have prepared the page by then. It
    // needs both an author and a text.
    if (!author.isEmpty() && !text.isEmpty())
        appendFormattedLine(page->memo(), messageLine(author, text));
    return page;
}

void PageSet::destroyPage(ConversationPage* page) {
    const int index = indexOf(page);
    // A second call for the same page ends here, since its tab is already gone.
    if (index < 0 || !page->isConversation())
        return;
    // Receivers still find the page by caption and by tab. They must not add, remove or move tabs,
    // because index was read before this signal and is used again below.
    emit pageDestroying(page);
    removeFromIndex(page);
    // Cleared before removeTab, which can call currentChanged at once: the closing page would
    // otherwise be treated as the page left, marked as read and passed on in pageShown.
    if (m_shownPage == page)
        m_shownPage = nullptr;
    m_control->removeTab(index);
    // The page may be destroyed from inside one of its own controls' handlers
    // (a command typed on it, a failed send that reconnects): it leaves the
    // window now and is deleted once that handler has returned.
    page->hide();
    page->setParent(nullptr);
    // Entries of pages deleted since the last call are dropped here, so the list holds only those
    // still waiting.
    m_closedPages.removeIf([](const QPointer<ConversationPage>& p) { return p.isNull(); });
    m_closedPages.push_back(page);
    page->deleteLater();
}

void PageSet::setInputWidth(int width) {
    m_inputWidth = width;
    for (int i = 0; i < count(); ++i)
        page(i)->setInputWidth(width);
}

void PageSet::setViewSettings(const brevlan::ViewSettings& settings) {
    // Only the timestamps reach existing views; nickColours takes effect in the lines messageLine
    // composes from now on.
    m_viewSettings = settings;
    for (int i = 0; i < count(); ++i)
        if (MessageView* view = page(i)->memo())
            view->setTimestampsShown(settings.timestamps);
}

QString PageSet::messageLine(const QString& nick, const QString& text) const {
    // The leading "::" picks the free function, which this method's own name would otherwise hide.
    return ::messageLine(nick, text, m_viewSettings.nickColours);
}

bool PageSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        // Losing focus or being minimized means the user stopped reading. The state change also
        // arrives on maximizing and restoring, hence the isMinimized test.
        if (event->type() == QEvent::WindowDeactivate)
            markActivePageRead();
        else if (event->type() == QEvent::WindowStateChange &&
                 static_cast<QWidget*>(watched)->isMinimized())
            markActivePageRead();
    }
    return QObject::eventFilter(watched, event);
}

void PageSet::markActivePageRead() {
    if (ConversationPage* shown = m_shownPage.data())
        if (MessageView* view = shown->memo())
            view->markRead();
}

void PageSet::currentChanged(int index) {
    ConversationPage* shown = index >= 0 ? page(index) : nullptr;
    ConversationPage* left = m_shownPage.data();
    m_shownPage = shown;
    // The page left keeps where the user stopped reading it.
    if (left && left != shown && left->memo())
        left->memo()->markRead();
    if (shown)
        emit pageShown(shown, left);
}

bool PageSet::isInView(const QString& conversation) const {
    const ConversationPage* active = activePage();
    // An active page is not enough: the window must have the focus too, so a conversation on the
    // current tab of a background window does not count as in view.
    return active && !conversation.isEmpty() && m_control->window()->isActiveWindow() &&
           brevlan::sameText(active->caption(), conversation);
}
