// The main window's pages: creating, naming and finding them, showing and
// hiding channel pages, unseen pictures, the close button, focus return to
// the input line, the tool buttons that act on the active page, and the help
// document.
#include "chat/MainWindow.h"

#include "bot/BotWindow.h"
#include "chat/MainWindowServices.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "platform/ShellOpen.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/Favorites.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
#include "view/Formatting.h"
#include "view/InputLine.h"
#include "view/MessageView.h"
#include "view/Smileys.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Used for both the panel and the input field inside it. The field is placed by hand, so the two
// heights must stay equal or it would be cut off or leave a gap.
constexpr int kPanelHeight = 21;
// QLineEdit counts characters here, not encoded bytes: a Cyrillic letter counts as one although it
// takes two bytes in UTF-8.
constexpr int kInputMaxLength = 510;
// Only the starting width. The user can drag the splitter afterwards.
constexpr int kNickListWidth = 120;

// A tab shows "&" as an accelerator mark; captions are shown as they stand.
QString tabLabel(const QString& caption) {
    // "R&D" becomes "R&&D", which Qt draws as "R&D". Only the tab gets the doubled form; look-ups
    // and messages use the plain m_caption.
    QString label = caption;
    label.replace(QLatin1Char('&'), QLatin1String("&&"));
    return label;
}

} // namespace

// ---- Page list ----------------------------------------------------------------

int MainWindow::pageCount() const {
    return Irc_PageControl->count();
}

// The unchecked cast relies on each widget in the page control being a ConversationPage. An index
// out of range gives null.
ConversationPage* MainWindow::page(int index) const {
    return static_cast<ConversationPage*>(Irc_PageControl->widget(index));
}

// -1 stands for null as well as for a page no longer in the control. Other methods use it to
// recognise a closed page that still awaits deletion.
int MainWindow::pageIndex(const ConversationPage* page) const {
    return page ? Irc_PageControl->indexOf(const_cast<ConversationPage*>(page)) : -1;
}

ConversationPage* MainWindow::activePage() const {
    return static_cast<ConversationPage*>(Irc_PageControl->currentWidget());
}

// A page hidden by IdIRCParted or by the close button gets its tab back before it becomes current.
// A closed page is ignored.
void MainWindow::setActivePage(ConversationPage* page) {
    const int index = pageIndex(page);
    if (index < 0)
        return;
    Irc_PageControl->setTabVisible(index, true);
    Irc_PageControl->setCurrentIndex(index);
}

bool MainWindow::isPageTabVisible(const ConversationPage* page) const {
    const int index = pageIndex(page);
    return index >= 0 && Irc_PageControl->isTabVisible(index);
}

void MainWindow::setPageTabVisible(ConversationPage* page, bool visible) {
    const int index = pageIndex(page);
    if (index >= 0)
        Irc_PageControl->setTabVisible(index, visible);
}

// The key is the upper-cased name, so "#Qt" and "#QT" share an entry. The list is returned by
// value, so a caller may hide or close pages while looping over it.
QVector<ConversationPage*> MainWindow::pagesByCaption(const QString& name) const {
    return m_pagesByCaption.value(brevlan::upperCase(name));
}

// With several matches the leftmost page wins, because addPageToIndex keeps each entry in tab
// order.
ConversationPage* MainWindow::findPage(const QString& name) const {
    const auto it = m_pagesByCaption.constFind(brevlan::upperCase(name));
    return it == m_pagesByCaption.cend() || it->isEmpty() ? nullptr : it->front();
}

// Narrows the case-blind entry down to identical spelling: with pages "Bob" and "BOB", asking for
// "Bob" yields only the first.
QVector<ConversationPage*> MainWindow::pagesByExactCaption(const QString& caption) const {
    QVector<ConversationPage*> out;
    const auto it = m_pagesByCaption.constFind(brevlan::upperCase(caption));
    if (it == m_pagesByCaption.cend())
        return out;
    for (ConversationPage* p : *it)
        if (p->m_caption == caption)
            out.push_back(p);
    return out;
}

void MainWindow::setPageCaption(ConversationPage* page, const QString& caption) {
    if (!page || page->m_caption == caption)
        return;
    const int index = pageIndex(page);
    // A page already taken out of the page control (closed, awaiting its
    // deletion) keeps out of the look-up.
    if (index < 0) {
        page->m_caption = caption;
        return;
    }
    // The page leaves its old entry before the caption changes and joins the new one after, so the
    // look-up never lists it under two names.
    removePageFromIndex(page);
    page->m_caption = caption;
    addPageToIndex(page);
    setTabText(index, caption);
}

void MainWindow::setPageImageIndex(ConversationPage* page, int imageIndex) {
    if (!page || page->m_imageIndex == imageIndex)
        return;
    // Stored even when the page has no tab, since clearUnseen reads the state from m_imageIndex
    // and not from the icon.
    page->m_imageIndex = imageIndex;
    const int index = pageIndex(page);
    if (index >= 0)
        Irc_PageControl->setTabIcon(index, ImageList.value(imageIndex));
}

void MainWindow::setTabText(int index, const QString& caption) {
    Irc_PageControl->setTabText(index, tabLabel(caption));
}

void MainWindow::addPageToIndex(ConversationPage* page) {
    // The key is remembered in the page, so removePageFromIndex finds the right entry whatever
    // m_caption holds by then.
    page->m_upperCaption = brevlan::upperCase(page->m_caption);
    QVector<ConversationPage*>& pages = m_pagesByCaption[page->m_upperCaption];
    // Keep page order: a page is added either at the end of the control or
    // (on a rename) somewhere inside it.
    const int index = pageIndex(page);
    // Inserts before the first namesake further right. With namesakes at tabs 2 and 5, a page at
    // tab 3 renamed to match goes between them. If there is none further right, it goes last.
    auto at = pages.end();
    if (index >= 0)
        at = std::find_if(pages.begin(), pages.end(),
                          [&](ConversationPage* p) { return pageIndex(p) > index; });
    pages.insert(at, page);
}

void MainWindow::removePageFromIndex(ConversationPage* page) {
    const auto it = m_pagesByCaption.find(page->m_upperCaption);
    if (it == m_pagesByCaption.end())
        return;
    // An emptied entry is erased, so names of closed pages don't pile up in the map.
    it->removeAll(page);
    if (it->isEmpty())
        m_pagesByCaption.erase(it);
}

MessageView* MainWindow::serverMemo() const {
    return Irc_Server->m_memo;
}

MessageView* MainWindow::activeMemo() const {
    ConversationPage* p = activePage();
    return p ? p->m_memo : nullptr;
}

// A null view is allowed and the line is dropped, which lets callers pass activeMemo() unchecked.
void MainWindow::addLine(MessageView* memo, const QString& displayLine) {
    if (memo)
        appendFormattedLine(memo, displayLine);
}

// ---- Creating pages -------------------------------------------------------------

void MainWindow::buildInputPanel(ConversationPage* page) {
    // The page must already have its object name, because the names of its controls are built from
    // it.
    page->m_panel = new QWidget(page);
    page->m_panel->setObjectName(page->objectName() + QLatin1String("_Panel"));
    page->m_panel->setFixedHeight(kPanelHeight);
    page->m_edit = new InputLine(page->m_panel);
    page->m_edit->setObjectName(page->objectName() + QLatin1String("_Edit"));
    page->m_edit->setMaxLength(kInputMaxLength);
    // Text pasted with line breaks stays one line: each break becomes a blank,
    // so what is sent, shown and logged is the same text.
    QLineEdit* edit = page->m_edit;
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (!text.contains(u'\r') && !text.contains(u'\n'))
            return;
        // The caret is read first because setText moves it to the end. "\r\n" is replaced before
        // the single characters so that a pair gives one blank: "a\r\nb" with the caret at 4
        // becomes "a b" with the caret held to 3. The setText call fires textChanged again, and
        // that second pass finds no breaks and returns.
        const int caret = edit->cursorPosition();
        QString oneLine = text;
        oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        edit->setText(oneLine);
        edit->setCursorPosition(std::min(caret, int(oneLine.size())));
    });
    // A new page has not been laid out yet and has no useful width of its own, so the server
    // page's field lends its width. Until that field exists, the window's width is used.
    const int width =
        Irc_Server && Irc_Server->m_edit ? Irc_Server->m_edit->width() : this->width();
    page->m_edit->setGeometry(0, 0, width, kPanelHeight);
}

void MainWindow::bindViewMouse(MessageView* memo, bool channelPage) {
    // Both handlers act on the active page and not on the view they are attached to; a view that
    // receives the mouse is on the page being shown.
    memo->onMouseUp = [this] { Irc_Server_IRCMemoMouseUp(); };
    if (channelPage)
        memo->onDoubleClick = [this] { Irc_ChannelSettings_SpeedButtonClick(); };
}

ConversationPage* MainWindow::createConversationPage(ConversationPage::Kind kind,
                                                     const QString& caption, int imageIndex) {
    // The object name comes from m_pageCounter, which is not advanced here: each caller must do so
    // afterwards, or the next page gets the same name and pageByName finds the wrong one.
    auto* page = new ConversationPage(kind, QStringLiteral("TabSheet%1").arg(m_pageCounter));
    page->m_caption = caption;
    page->m_imageIndex = imageIndex;
    const QString name = page->objectName();

    buildInputPanel(page);
    page->m_memo = new MessageView;
    page->m_memo->setObjectName(name + QLatin1String("_IRCMemo"));
    page->m_memo->setReadOnly(true);
    page->m_memo->clear();
    page->m_memo->smileys = defaultSmileyTable();
    page->m_memo->setSmileyImages(IRC_ImageList);
    bindViewMouse(page->m_memo, kind == ConversationPage::Kind::Channel);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (kind == ConversationPage::Kind::Channel) {
        page->m_nickList = new QListWidget;
        page->m_nickList->setObjectName(name + QLatin1String("_ListBox"));
        page->m_nickList->setSortingEnabled(true);
        page->m_nickList->setContextMenuPolicy(Qt::CustomContextMenu);
        page->m_nickList->setMouseTracking(true);
        // An item view receives its mouse events on the viewport, so the filter is installed there
        // and not on the list.
        page->m_nickList->viewport()->installEventFilter(this);
        // The splitter holds the view and, right of its handle, the nick list.
        page->m_splitter = new QSplitter(Qt::Horizontal, page);
        page->m_splitter->setObjectName(name + QLatin1String("_Splitter"));
        page->m_splitter->setChildrenCollapsible(false);
        page->m_splitter->addWidget(page->m_memo);
        page->m_splitter->addWidget(page->m_nickList);
        // When the window is resized, the view takes the change in width and the nick list keeps
        // its own.
        page->m_splitter->setStretchFactor(0, 1);
        page->m_splitter->setStretchFactor(1, 0);
        page->m_splitter->setSizes({width() - kNickListWidth, kNickListWidth});
        layout->addWidget(page->m_splitter, 1);
    } else {
        page->m_memo->setParent(page);
        layout->addWidget(page->m_memo, 1);
    }
    layout->addWidget(page->m_panel);

    // The tab has to exist before addPageToIndex, which sorts by tab position. pageCreated comes
    // last so that its listeners, such as bindNickList, see a page with all its controls.
    const int index = Irc_PageControl->addTab(page, ImageList.value(imageIndex), QString());
    setTabText(index, caption);
    addPageToIndex(page);
    emit pageCreated(page);
    return page;
}

void MainWindow::IdIRCJoined(const QString& channel) {
    // An earlier page of the channel, hidden when we left it, comes back with
    // its text and nick list.
    if (ConversationPage* existing = findPage(channel)) {
        setActivePage(existing);
        return;
    }
    // Picture 4 is the plain state of a channel page, the one clearUnseen goes back to from 5.
    ConversationPage* page = createConversationPage(ConversationPage::Kind::Channel, channel, 4);
    setActivePage(page);
    ++m_pageCounter;
    IRCLogs(channel, QString(), QStringLiteral("Заход на канал"));
}

void MainWindow::IdIRCParted(const QString& channel) {
    // The pages are only hidden and stay in the look-up, which is how IdIRCJoined finds them when
    // the channel is joined again.
    const QVector<ConversationPage*> pages = pagesByCaption(channel);
    for (ConversationPage* p : pages)
        setPageTabVisible(p, false);
}

ConversationPage* MainWindow::IrcNewPrivatPage(const QString& nick, const QString& author,
                                               const QString& text, int imageIndex) {
    // Also guards the front() call below, which must not be used on an empty string. Callers have
    // to expect null.
    if (nick.isEmpty())
        return nullptr;
    QString caption = nick;
    if (caption.front() == QChar(0x044F)) // "я" becomes "Я"
        caption[0] = QChar(0x042F);
    // The caption may now differ from the nick: "яна" gets a page named "Яна". The page is not
    // made active here; that is left to the caller.
    ConversationPage* page =
        createConversationPage(ConversationPage::Kind::Private, caption, imageIndex);
    // The opening line is added only when both author and text are given: "Bob" and "hi" give
    // colour code 1 followed by "<Bob> hi". The code character and the "1" are separate literals
    // because "\x031" would be read as one longer hex escape.
    if (!author.isEmpty() && !text.isEmpty())
        appendFormattedLine(page->m_memo, QStringLiteral("\x03") + QStringLiteral("1<") + author +
                                              QStringLiteral("> ") + text);
    ++m_pageCounter;
    return page;
}

void MainWindow::bindPageEvents() {
    IdIRC->onJoined = [this](IrcSession*, IrcChannel* AChannel) {
        if (AChannel)
            IdIRCJoined(brevlan::fromUtf8(AChannel->name));
    };
    IdIRC->onParted = [this](IrcSession*, IrcChannel* AChannel) {
        if (AChannel)
            IdIRCParted(brevlan::fromUtf8(AChannel->name));
    };
}

// ---- Destroying pages -------------------------------------------------------------

void MainWindow::destroyPage(ConversationPage* page) {
    // A second call for the same page stops here, since it has already left the control. The
    // server page and the channel list are not conversations and are never destroyed this way.
    const int index = pageIndex(page);
    if (index < 0 || !page->isConversation())
        return;
    // Sent while the page is still in the control and the look-up, so listeners can use it as
    // usual.
    emit pageDestroying(page);
    removePageFromIndex(page);
    if (m_shownPage == page)
        m_shownPage = nullptr;
    // m_shownPage is cleared before this call because removing the current tab switches pages, and
    // the closing page must not be handled as the one just left.
    Irc_PageControl->removeTab(index);
    // The page may be destroyed from inside one of its own controls' handlers
    // (a command typed on it, a failed send that reconnects): it leaves the
    // window now and is deleted once that handler has returned.
    page->hide();
    // Without a parent the window no longer deletes the page; the deleteLater call below does.
    page->setParent(nullptr);
    // Entries whose page has since been deleted read as null and are dropped here, so the list
    // holds just the pages still awaiting deletion.
    m_closedPages.removeIf([](const QPointer<ConversationPage>& p) { return p.isNull(); });
    m_closedPages.push_back(page);
    page->deleteLater();
}

// ---- Showing pages ------------------------------------------------------------------

void MainWindow::currentPageChanged(int index) {
    ConversationPage* shown = index >= 0 ? page(index) : nullptr;
    ConversationPage* left = m_shownPage.data();
    // Updated before the show handlers run, because clearUnseen compares the page left with
    // m_shownPage. The old value is read first; it is null if that page has been closed.
    m_shownPage = shown;
    if (!shown)
        return;
    switch (shown->kind()) {
    case ConversationPage::Kind::Server:
        Irc_ServerShow(left);
        break;
    case ConversationPage::Kind::ChannelList:
        ChannelsShow(left);
        break;
    case ConversationPage::Kind::Channel:
        Irc_Channel_Show(left);
        break;
    case ConversationPage::Kind::Private:
        Irc_Privat_Show(left);
        break;
    }
}

void MainWindow::clearUnseen(ConversationPage* left) {
    if (!left || left == m_shownPage)
        return;
    // The unseen mark goes when the user leaves the page, not on arrival: 5 returns to 4 and 6 to
    // 7. Other pictures stay as they are.
    if (left->m_imageIndex == 5)
        setPageImageIndex(left, 4);
    else if (left->m_imageIndex == 6)
        setPageImageIndex(left, 7);
}

void MainWindow::Irc_ServerShow(ConversationPage* left) {
    // The server page cannot be closed; Irc_Close_SpeedButtonClick makes the same check itself.
    Irc_Close_SpeedButton->setEnabled(false);
    Irc_Close_SpeedButton->setToolTip(QString());
    clearUnseen(left);
}

void MainWindow::showConversationOrList(ConversationPage* left) {
    Irc_Close_SpeedButton->setEnabled(true);
    Irc_Close_SpeedButton->setToolTip(QStringLiteral("Закрыть"));
    clearUnseen(left);
}

void MainWindow::ChannelsShow(ConversationPage* left) {
    showConversationOrList(left);
}
void MainWindow::Irc_Channel_Show(ConversationPage* left) {
    showConversationOrList(left);
}
void MainWindow::Irc_Privat_Show(ConversationPage* left) {
    showConversationOrList(left);
}

// ---- Buttons on the active page ---------------------------------------------------

void MainWindow::Irc_Clear_SpeedButtonClick() {
    if (MessageView* memo = activeMemo())
        memo->clear();
}

void MainWindow::Irc_Close_SpeedButtonClick() {
    // A guarded pointer, because the send below can end in a reconnect that deletes the page; it
    // then reads as null.
    QPointer<ConversationPage> page = activePage();
    if (!page || page->kind() == ConversationPage::Kind::Server)
        return;
    // The channel list is hidden and not destroyed, so the same page can be shown again.
    if (page == channelListPage) {
        setPageTabVisible(channelListPage, false);
        return;
    }
    // Only channel pages have something to leave on the server, and only while connected. The page
    // is destroyed without waiting for the reply; when onParted arrives, IdIRCParted finds no page
    // and does nothing.
    if (isChannelCaption(page->m_caption) && IdIRC->connected())
        send(brevlan::irc::part(brevlan::toUtf8(page->m_caption)));
    // A failed send has reconnected meanwhile, which may have removed the
    // page already.
    if (page && pageIndex(page) >= 0)
        destroyPage(page);
}

void MainWindow::Irc_Server_IRCMemoMouseUp() {
    QLineEdit* edit = activeInputLine();
    if (!edit)
        return;
    // The caret goes to the end, so typing after a click in the view continues the text already
    // entered.
    edit->setFocus();
    edit->setCursorPosition(edit->text().size());
}

void MainWindow::Irc_Settings_SpeedButtonClick() {
    if (IrcSettingsForm)
        showModal(IrcSettingsForm);
}

void MainWindow::Irc_Bot_SpeedButtonClick() {
    if (IrcBotForm)
        showModal(IrcBotForm);
}

void MainWindow::Irc_ChannelSettings_SpeedButtonClick() {
    if (IrcChannelSettingsForm)
        IrcChannelSettingsForm->openForActivePage();
}

void MainWindow::Irc_Commands_SpeedButtonClick() {
    if (IrcCommandsForm)
        IrcCommandsForm->Irc_Commands_SpeedButtonClick(*Irc_Commands_PopupMenu, QCursor::pos());
}

void MainWindow::Irc_Favorite_SpeedButtonClick() {
    const brevlan::FavoriteJoining joining = services().favorites();
    // Rebuilt at each opening, so the menu reflects the favourites and the server address as they
    // are now.
    brevlan::rebuildFavoriteMenu(Irc_Favorite_PopupMenu, m_folder,
                                 Irc_Server_Address_ComboBox->currentText(), &joining);
    Irc_Favorite_PopupMenu->popup(QCursor::pos());
}

void MainWindow::Irc_Favorite_PopupMenu_AddClick() {
    ConversationPage* page = activePage();
    if (!page)
        return;
    // The host comes from the session, not from the address box, which may have been edited since
    // connecting.
    brevlan::addToFavorites(Irc_Favorite_PopupMenu, m_folder, page->m_caption,
                            brevlan::fromUtf8(IdIRC->host()));
}

void MainWindow::Irc_Favorite_PopupMenu_DelClick() {
    if (IrcFavoriteForm)
        showModal(IrcFavoriteForm);
}

void MainWindow::showModal(QDialog* dialog) {
    // Modal to the program without a nested event loop: the caller returns at
    // once and the dialog's own buttons finish the work.
    dialog->setWindowModality(Qt::ApplicationModal);
    // The modality has to be set before this call, as Qt ignores a change on a visible window. If
    // the dialog is already open, the next two calls bring it to the front.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// ---- Help document ---------------------------------------------------------------

void MainWindow::Irc_Faq_SpeedButtonClick() {
    // The document is written once per run into a private folder of the
    // user's runtime (or temporary) folder, stays there while the browser may
    // still be starting, and goes with the folder when the program exits.
    if (!m_helpFolder) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty() || !QDir(base).exists())
            base = QDir::tempPath();
        // QTemporaryDir replaces the XXXXXX with a unique ending. If the folder cannot be made
        // there, a second try uses Qt's default place.
        m_helpFolder =
            std::make_unique<QTemporaryDir>(base + QStringLiteral("/brevlan-irc-XXXXXX"));
        if (!m_helpFolder->isValid())
            m_helpFolder = std::make_unique<QTemporaryDir>();
    }
    if (!m_helpFolder->isValid())
        return;
    const QString path = helpDocumentPath();
    if (!QFile::exists(path)) {
        QFile resource(QStringLiteral(":/chat/IRCHELP"));
        QFile out(path);
        // The resource is opened first: if that fails, the output file is not created, and no
        // empty file is left for the exists() check to accept on the next click.
        if (!resource.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return;
        out.write(resource.readAll());
        // Closing writes out buffered data, so the document is complete before the browser is told
        // to open it.
        out.close();
    }
    brevlan::openUrl(brevlan::fileUrl(path));
}

QString MainWindow::helpDocumentPath() const {
    // Empty until the first help click has made the folder, or when it could not be made.
    return m_helpFolder && m_helpFolder->isValid()
               ? m_helpFolder->filePath(QStringLiteral("irc_faq.html"))
               : QString();
}

// ---- Pages as the other windows see them -------------------------------------------

void MainWindow::addActiveLine(const QString& displayLine) {
    addLine(activeMemo(), displayLine);
}

void MainWindow::addPageLine(const QString& name, const QString& displayLine) {
    // The line goes to each page with this caption, whatever its letter case or tab visibility. An
    // unknown name drops the line; no page is created. The loop walks the live entry, so nothing
    // called from it may add, rename or close pages.
    const auto it = m_pagesByCaption.constFind(brevlan::upperCase(name));
    if (it == m_pagesByCaption.cend())
        return;
    for (ConversationPage* p : *it)
        addLine(p->m_memo, displayLine);
}

QString MainWindow::activeCaption() const {
    // The nick menu uses this as the channel name in its commands. It is empty when there is no
    // page.
    ConversationPage* p = activePage();
    return p ? p->m_caption : QString();
}

QLineEdit* MainWindow::activeInputLine() {
    ConversationPage* p = activePage();
    return p ? p->m_edit : nullptr;
}

QStringList MainWindow::exactCaptionPages(const QString& caption) const {
    // Returns object names, not pointers, so a caller can keep them: pageByName gives null once
    // the page is closed, where a kept pointer would dangle.
    QStringList names;
    for (ConversationPage* p : pagesByExactCaption(caption))
        if (p->isConversation())
            names.push_back(p->objectName());
    return names;
}

ConversationPage* MainWindow::pageByName(const QString& pageName) const {
    // Looks only at pages in the control, so a closed page is not found even before its deletion.
    // Hidden pages are. The match is case-sensitive.
    for (int i = 0; i < pageCount(); ++i)
        if (page(i)->objectName() == pageName)
            return page(i);
    return nullptr;
}

int MainWindow::pageNickCount(const QString& pageName) const {
    ConversationPage* p = pageByName(pageName);
    // 0 can mean an empty list, a page without a nick list or a page that is gone.
    return p && p->m_nickList ? p->m_nickList->count() : 0;
}

void MainWindow::addNamedPageLine(const QString& pageName, const QString& displayLine) {
    // If the page was closed in the meantime, the line is dropped.
    if (ConversationPage* p = pageByName(pageName))
        addLine(p->m_memo, displayLine);
}
