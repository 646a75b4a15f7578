// The main window's pages: creating, naming and finding them, showing and
// hiding channel pages, unseen pictures, the close button, focus return to
// the input line, the tool buttons that act on the active page, and the help
// document.
#include "chat/Form1.h"

#include "engine/IdIRC.h"
#include "platform/QtText.h"
#include "platform/ShellOpen.h"
#include "tools/Favorites.h"
#include "tools/IrcChannelSettingsForm.h"
#include "tools/IrcCommandsForm.h"
#include "tools/IrcFavoriteForm.h"
#include "tools/IrcSettingsForm.h"
#include "bot/IrcBotForm.h"
#include "view/Formatting.h"
#include "view/IRCMemo.h"
#include "view/Smileys.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPanelHeight = 21;
constexpr int kInputMaxLength = 510;
constexpr int kNickListWidth = 120;

// A tab shows "&" as an accelerator mark; captions are shown as they stand.
QString tabLabel(const QString& caption) {
    QString label = caption;
    // The doubled mark lives only on the tab: "R&B" is set as "R&&B" and reads "R&B" on screen.
    // m_caption keeps the single "&", so look-ups and commands use the real name.
    label.replace(QLatin1Char('&'), QLatin1String("&&"));
    return label;
}

} // namespace

// ---- Page list ----------------------------------------------------------------

int TForm1::pageCount() const { return Irc_PageControl->count(); }

// The cast holds only while every widget put into Irc_PageControl is a TTabSheet. An index out of
// range gives null.
TTabSheet* TForm1::page(int index) const { return static_cast<TTabSheet*>(Irc_PageControl->widget(index)); }

// Gives -1 for null and for a page already taken out of the control; the other methods use a
// negative index as the test for both cases.
int TForm1::pageIndex(const TTabSheet* page) const {
    return page ? Irc_PageControl->indexOf(const_cast<TTabSheet*>(page)) : -1;
}

TTabSheet* TForm1::activePage() const { return static_cast<TTabSheet*>(Irc_PageControl->currentWidget()); }

// Does nothing for a page no longer in the control. The tab is made visible first, because a
// channel page hidden by IdIRCParted comes back through here.
void TForm1::setActivePage(TTabSheet* page) {
    const int index = pageIndex(page);
    if (index < 0)
        return;
    Irc_PageControl->setTabVisible(index, true);
    Irc_PageControl->setCurrentIndex(index);
}

bool TForm1::isPageTabVisible(const TTabSheet* page) const {
    const int index = pageIndex(page);
    return index >= 0 && Irc_PageControl->isTabVisible(index);
}

// Hiding a tab leaves its page in the control and in m_pagesByCaption, so its text and nick list
// are kept and it is still found by caption.
void TForm1::setPageTabVisible(TTabSheet* page, bool visible) {
    const int index = pageIndex(page);
    if (index >= 0)
        Irc_PageControl->setTabVisible(index, visible);
}

// Ignores case and returns the list by value. Callers rely on that: IdIRCNickChange renames pages
// while walking the result, which changes m_pagesByCaption underneath.
QVector<TTabSheet*> TForm1::pagesByCaption(const QString& name) const {
    return m_pagesByCaption.value(brevlan::upperCase(name));
}

// When several pages share a caption, the first in tab order wins, since addPageToIndex keeps each
// list in that order.
TTabSheet* TForm1::findPage(const QString& name) const {
    const auto it = m_pagesByCaption.constFind(brevlan::upperCase(name));
    return it == m_pagesByCaption.cend() || it->isEmpty() ? nullptr : it->front();
}

// Looks up without regard to case, then keeps the pages spelled exactly alike: with pages "#Chat"
// and "#chat" under one key, asking for "#chat" gives only the second.
QVector<TTabSheet*> TForm1::pagesByExactCaption(const QString& caption) const {
    QVector<TTabSheet*> out;
    const auto it = m_pagesByCaption.constFind(brevlan::upperCase(caption));
    if (it == m_pagesByCaption.cend())
        return out;
    for (TTabSheet* p : *it)
        if (p->m_caption == caption)
            out.push_back(p);
    return out;
}

void TForm1::setPageCaption(TTabSheet* page, const QString& caption) {
    if (!page || page->m_caption == caption)
        return;
    const int index = pageIndex(page);
    // A page already taken out of the page control (closed, awaiting its
    // deletion) keeps out of the look-up.
    if (index < 0) {
        page->m_caption = caption;
        return;
    }
    // The page must leave the look-up before it is added again: removal uses the key stored in
    // m_upperCaption, and addPageToIndex overwrites that key. The other way round, the page would
    // stay listed under its old caption.
    removePageFromIndex(page);
    page->m_caption = caption;
    addPageToIndex(page);
    setTabText(index, caption);
}

// The number is stored even for a page outside the control, where there is no tab icon to change.
// An unchanged number returns early.
void TForm1::setPageImageIndex(TTabSheet* page, int imageIndex) {
    if (!page || page->m_imageIndex == imageIndex)
        return;
    page->m_imageIndex = imageIndex;
    const int index = pageIndex(page);
    if (index >= 0)
        Irc_PageControl->setTabIcon(index, ImageList.value(imageIndex));
}

void TForm1::setTabText(int index, const QString& caption) { Irc_PageControl->setTabText(index, tabLabel(caption)); }

// Stores the key it files the page under, so that removePageFromIndex can find the entry even
// after m_caption has changed. The page should already be in the control, as its tab index decides
// its place in the list.
void TForm1::addPageToIndex(TTabSheet* page) {
    page->m_upperCaption = brevlan::upperCase(page->m_caption);
    QVector<TTabSheet*>& pages = m_pagesByCaption[page->m_upperCaption];
    // Keep page order: a page is added either at the end of the control or
    // (on a rename) somewhere inside it.
    const int index = pageIndex(page);
    auto at = pages.end();
    // Inserts before the first page with a higher tab index: with pages at tabs 2, 5 and 9 in the
    // list, a page at tab 7 goes between 5 and 9. If none is higher, it goes to the end.
    if (index >= 0)
        at = std::find_if(pages.begin(), pages.end(), [&](TTabSheet* p) { return pageIndex(p) > index; });
    pages.insert(at, page);
}

// Erases the key along with its last page, so closed captions leave no empty lists behind.
void TForm1::removePageFromIndex(TTabSheet* page) {
    const auto it = m_pagesByCaption.find(page->m_upperCaption);
    if (it == m_pagesByCaption.end())
        return;
    it->removeAll(page);
    if (it->isEmpty())
        m_pagesByCaption.erase(it);
}

TIRCMemo* TForm1::serverMemo() const { return Irc_Server->m_memo; }

TIRCMemo* TForm1::activeMemo() const {
    TTabSheet* p = activePage();
    return p ? p->m_memo : nullptr;
}

// Accepts null, so callers may pass activeMemo() or a page's memo without checking it first.
void TForm1::addLine(TIRCMemo* memo, const QString& displayLine) {
    if (memo)
        AddFormattedLine(memo, displayLine);
}

// ---- Creating pages -------------------------------------------------------------

void TForm1::buildInputPanel(TTabSheet* page) {
    page->m_panel = new QWidget(page);
    page->m_panel->setObjectName(page->objectName() + QLatin1String("_Panel"));
    page->m_panel->setFixedHeight(kPanelHeight);
    page->m_edit = new QLineEdit(page->m_panel);
    page->m_edit->setObjectName(page->objectName() + QLatin1String("_Edit"));
    page->m_edit->setMaxLength(kInputMaxLength);
    // Text pasted with line breaks stays one line: each break becomes a blank,
    // so what is sent, shown and logged is the same text.
    QLineEdit* edit = page->m_edit;
    // The setText below emits textChanged again; that second pass finds no breaks and returns at
    // once, which ends the recursion.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (!text.contains(u'\r') && !text.contains(u'\n'))
            return;
        const int caret = edit->cursorPosition();
        QString oneLine = text;
        // The pair goes first so that it becomes one blank: "a\r\nb" turns into "a b", where
        // replacing the characters singly would give two blanks.
        oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        edit->setText(oneLine);
        // setText moves the caret to the end, so the old position is put back, limited to the new
        // length: caret 4 in "a\r\nb" becomes 3 in "a b".
        edit->setCursorPosition(std::min(caret, int(oneLine.size())));
    });
    // The new page has not been laid out yet, so the width is taken from the server page's input
    // line, or from the window while that line does not exist.
    const int width = Irc_Server && Irc_Server->m_edit ? Irc_Server->m_edit->width() : this->width();
    page->m_edit->setGeometry(0, 0, width, kPanelHeight);
}

void TForm1::bindViewMouse(TIRCMemo* memo, bool channelPage) {
    memo->OnMouseUp = [this] { Irc_Server_IRCMemoMouseUp(); };
    if (channelPage)
        memo->OnDblClick = [this] { Irc_ChannelSettings_SpeedButtonClick(); };
}

// Builds a page, adds its tab and files it in the look-up, but does not make it active. The object
// name comes from m_pageCounter, which is not advanced here: each caller must increment it
// afterwards, or the next page gets the same name and pageByName finds only the first.
TTabSheet* TForm1::createConversationPage(TTabSheet::Kind kind, const QString& caption, int imageIndex) {
    auto* page = new TTabSheet(kind, QStringLiteral("TabSheet%1").arg(m_pageCounter));
    page->m_caption = caption;
    page->m_imageIndex = imageIndex;
    const QString name = page->objectName();

    buildInputPanel(page);
    page->m_memo = new TIRCMemo;
    page->m_memo->setObjectName(name + QLatin1String("_IRCMemo"));
    page->m_memo->setReadOnly(true);
    page->m_memo->Clear();
    page->m_memo->Smileys = SmileyTable();
    page->m_memo->SetSmileyImages(IRC_ImageList);
    bindViewMouse(page->m_memo, kind == TTabSheet::Kind::Channel);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (kind == TTabSheet::Kind::Channel) {
        page->m_nickList = new QListWidget;
        page->m_nickList->setObjectName(name + QLatin1String("_ListBox"));
        page->m_nickList->setSortingEnabled(true);
        page->m_nickList->setContextMenuPolicy(Qt::CustomContextMenu);
        page->m_nickList->setMouseTracking(true);
        // Item views receive their mouse events on the viewport, so a filter on the list widget
        // itself would miss them.
        page->m_nickList->viewport()->installEventFilter(this);
        // The splitter holds the view and, right of its handle, the nick list.
        page->m_splitter = new QSplitter(Qt::Horizontal, page);
        page->m_splitter->setObjectName(name + QLatin1String("_Splitter"));
        page->m_splitter->setChildrenCollapsible(false);
        page->m_splitter->addWidget(page->m_memo);
        page->m_splitter->addWidget(page->m_nickList);
        // When the window is resized, the view takes the change and the nick list keeps its width.
        // The starting split for a window 800 wide is 680 and 120.
        page->m_splitter->setStretchFactor(0, 1);
        page->m_splitter->setStretchFactor(1, 0);
        page->m_splitter->setSizes({width() - kNickListWidth, kNickListWidth});
        layout->addWidget(page->m_splitter, 1);
    } else {
        page->m_memo->setParent(page);
        layout->addWidget(page->m_memo, 1);
    }
    layout->addWidget(page->m_panel);

    // The tab starts without text so that setTabText can escape the caption. It has to exist
    // before addPageToIndex, which orders pages by tab index.
    const int index = Irc_PageControl->addTab(page, ImageList.value(imageIndex), QString());
    setTabText(index, caption);
    addPageToIndex(page);
    // Sent last, when the page already has its controls, its tab and its place in the look-up.
    emit pageCreated(page);
    return page;
}

void TForm1::IdIRCJoined(const QString& channel) {
    // An earlier page of the channel, hidden when we left it, comes back with
    // its text and nick list.
    if (TTabSheet* existing = findPage(channel)) {
        setActivePage(existing);
        return;
    }
    TTabSheet* page = createConversationPage(TTabSheet::Kind::Channel, channel, 4);
    setActivePage(page);
    // Moves on only when a page was really created; a rejoin that reuses a page returns earlier
    // and writes no log entry either.
    ++m_pageCounter;
    IRCLogs(channel, QString(), QStringLiteral("Заход на канал"));
}

// Only hides the tabs, so that IdIRCJoined can bring the page back. After the close button the
// page has normally been destroyed by the time this event comes, and there is nothing left to
// hide.
void TForm1::IdIRCParted(const QString& channel) {
    const QVector<TTabSheet*> pages = pagesByCaption(channel);
    for (TTabSheet* p : pages)
        setPageTabVisible(p, false);
}

// Does not look for an existing page with this nick: each call with a nick adds one. The page is
// returned without being made active.
TTabSheet* TForm1::IrcNewPrivatPage(const QString& nick, const QString& author, const QString& text,
                                    int imageIndex) {
    if (nick.isEmpty())
        return nullptr;
    QString caption = nick;
    // Changes the first letter only, so the caption can differ in case from the nick passed in,
    // and an exact-caption search has to use the changed spelling.
    if (caption.front() == QChar(0x044F)) // "я" becomes "Я"
        caption[0] = QChar(0x042F);
    TTabSheet* page = createConversationPage(TTabSheet::Kind::Private, caption, imageIndex);
    // The colour code is split into two literals because a hex escape takes in every hex digit
    // after it: "\x031" would be read as one character, not as \x03 followed by the colour 1.
    if (!author.isEmpty() && !text.isEmpty())
        AddFormattedLine(page->m_memo, QStringLiteral("\x03") + QStringLiteral("1<") + author +
                                           QStringLiteral("> ") + text);
    ++m_pageCounter;
    return page;
}

void TForm1::bindPageEvents() {
    // OnJoined and OnParted concern the user's own joins and parts; those of other users arrive
    // through OnJoin and OnPart in bindMembershipEvents.
    IdIRC->OnJoined = [this](TIdIRC*, TIdIRCChannel* AChannel) {
        if (AChannel)
            IdIRCJoined(brevlan::fromUtf8(AChannel->ChanName));
    };
    IdIRC->OnParted = [this](TIdIRC*, TIdIRCChannel* AChannel) {
        if (AChannel)
            IdIRCParted(brevlan::fromUtf8(AChannel->ChanName));
    };
}

// ---- Destroying pages -------------------------------------------------------------

void TForm1::destroyPage(TTabSheet* page) {
    // Null, a page already closed, and pages that are not conversations are left alone, so a
    // second call for the same page does no harm.
    const int index = pageIndex(page);
    if (index < 0 || !page->isConversation())
        return;
    // Sent while the page still has its tab and its look-up entry, so receivers can still find it.
    emit pageDestroying(page);
    removePageFromIndex(page);
    // Cleared before removeTab, because the removal can change the current page;
    // currentPageChanged would otherwise hand the closing page to clearUnseen as the one just
    // left.
    if (m_shownPage == page)
        m_shownPage = nullptr;
    Irc_PageControl->removeTab(index);
    // The page may be destroyed from inside one of its own controls' handlers
    // (a command typed on it, a failed send that reconnects): it leaves the
    // window now and is deleted once that handler has returned.
    page->hide();
    page->setParent(nullptr);
    // With no parent, the page is no longer deleted together with the window, so m_closedPages
    // keeps track of it until the deferred deletion runs. Its QPointer then turns null and the
    // next close drops it here.
    m_closedPages.removeIf([](const QPointer<TTabSheet>& p) { return p.isNull(); });
    m_closedPages.push_back(page);
    page->deleteLater();
}

// ---- Showing pages ------------------------------------------------------------------

void TForm1::currentPageChanged(int index) {
    TTabSheet* shown = index >= 0 ? page(index) : nullptr;
    TTabSheet* left = m_shownPage.data();
    // Updated before the show handlers run, since clearUnseen compares the page just left with
    // m_shownPage. The index is -1 when no page remains.
    m_shownPage = shown;
    if (!shown)
        return;
    switch (shown->kind()) {
    case TTabSheet::Kind::Server: Irc_ServerShow(left); break;
    case TTabSheet::Kind::ChannelList: ChannelsShow(left); break;
    case TTabSheet::Kind::Channel: Irc_Channel_Show(left); break;
    case TTabSheet::Kind::Private: Irc_Privat_Show(left); break;
    }
}

// The unseen mark is removed on leaving a page, not on opening it: a channel page goes from
// picture 5 back to 4, a private page from 6 to 7. Other pictures, such as the 16 set by
// IdIRCQuit, stay.
void TForm1::clearUnseen(TTabSheet* left) {
    if (!left || left == m_shownPage)
        return;
    if (left->m_imageIndex == 5)
        setPageImageIndex(left, 4);
    else if (left->m_imageIndex == 6)
        setPageImageIndex(left, 7);
}

// The server page cannot be closed, so the button is switched off here and on again by
// showConversationOrList.
void TForm1::Irc_ServerShow(TTabSheet* left) {
    Irc_Close_SpeedButton->setEnabled(false);
    Irc_Close_SpeedButton->setToolTip(QString());
    clearUnseen(left);
}

void TForm1::showConversationOrList(TTabSheet* left) {
    Irc_Close_SpeedButton->setEnabled(true);
    Irc_Close_SpeedButton->setToolTip(QStringLiteral("Закрыть"));
    clearUnseen(left);
}

void TForm1::ChannelsShow(TTabSheet* left) { showConversationOrList(left); }
void TForm1::Irc_Channel_Show(TTabSheet* left) { showConversationOrList(left); }
void TForm1::Irc_Privat_Show(TTabSheet* left) { showConversationOrList(left); }

// ---- Buttons on the active page ---------------------------------------------------

void TForm1::Irc_Clear_SpeedButtonClick() {
    if (TIRCMemo* memo = activeMemo())
        memo->Clear();
}

void TForm1::Irc_Close_SpeedButtonClick() {
    // A guarded pointer, because writeLine below can end up destroying this page; the pointer then
    // turns null instead of dangling.
    QPointer<TTabSheet> page = activePage();
    if (!page || page->kind() == TTabSheet::Kind::Server)
        return;
    // The channel list page is only hidden, never destroyed, so the Channels pointer stays valid.
    if (page == Channels) {
        setPageTabVisible(Channels, false);
        return;
    }
    // PART goes out while the page and its caption still exist. A private page, or a channel page
    // without a connection, is closed without sending anything.
    if (isChannelCaption(page->m_caption) && IdIRC->Connected())
        writeLine(QStringLiteral("PART ") + page->m_caption);
    // A failed send has reconnected meanwhile, which may have removed the
    // page already.
    if (page && pageIndex(page) >= 0)
        destroyPage(page);
}

// Releasing the mouse in the view returns the focus to the input line with the caret after the
// typed text, so typing can go on. Pages without an input line are left as they are.
void TForm1::Irc_Server_IRCMemoMouseUp() {
    QLineEdit* edit = activeInputLine();
    if (!edit)
        return;
    edit->setFocus();
    edit->setCursorPosition(edit->text().size());
}

void TForm1::Irc_Settings_SpeedButtonClick() {
    if (IrcSettingsForm)
        showModal(IrcSettingsForm);
}

void TForm1::Irc_Bot_SpeedButtonClick() {
    if (IrcBotForm)
        showModal(IrcBotForm);
}

void TForm1::Irc_ChannelSettings_SpeedButtonClick() {
    if (IrcChannelSettingsForm)
        IrcChannelSettingsForm->openForActivePage();
}

void TForm1::Irc_Commands_SpeedButtonClick() {
    if (IrcCommandsForm)
        IrcCommandsForm->Irc_Commands_SpeedButtonClick(*Irc_Commands_PopupMenu, QCursor::pos());
}

void TForm1::Irc_Favorite_SpeedButtonClick() {
    // The menu is rebuilt before each showing. popup() returns at once, so the chosen entry is
    // handled after this method has ended.
    brevlan::rebuildFavoriteMenu(Irc_Favorite_PopupMenu, m_folder, Irc_Server_Address_ComboBox->currentText(),
                                 this);
    Irc_Favorite_PopupMenu->popup(QCursor::pos());
}

void TForm1::Irc_Favorite_PopupMenu_AddClick() {
    TTabSheet* page = activePage();
    if (!page)
        return;
    brevlan::addToFavorites(Irc_Favorite_PopupMenu, m_folder, page->m_caption, brevlan::fromUtf8(IdIRC->Host()));
}

void TForm1::Irc_Favorite_PopupMenu_DelClick() {
    if (IrcFavoriteForm)
        showModal(IrcFavoriteForm);
}

void TForm1::showModal(QDialog* dialog) {
    // Modal to the program without a nested event loop: the caller returns at
    // once and the dialog's own buttons finish the work.
    dialog->setWindowModality(Qt::ApplicationModal);
    // The modality has to be set before show(); on a window already visible the change would not
    // take effect until it is hidden and shown again.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// ---- Help document ---------------------------------------------------------------

void TForm1::Irc_Faq_SpeedButtonClick() {
    // The document is written once per run into a private folder of the
    // user's runtime (or temporary) folder, stays there while the browser may
    // still be starting, and goes with the folder when the program exits.
    if (!m_helpFolder) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // The runtime folder may be undefined or absent, in which case the temporary folder is
        // used. If no folder can be made there, the default QTemporaryDir below is the last
        // attempt.
        if (base.isEmpty() || !QDir(base).exists())
            base = QDir::tempPath();
        m_helpFolder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/brevlan-irc-XXXXXX"));
        if (!m_helpFolder->isValid())
            m_helpFolder = std::make_unique<QTemporaryDir>();
    }
    // A failed folder object stays in m_helpFolder, so later clicks end here as well without
    // trying again.
    if (!m_helpFolder->isValid())
        return;
    const QString path = helpDocumentPath();
    if (!QFile::exists(path)) {
        QFile resource(QStringLiteral(":/chat/IRCHELP"));
        QFile out(path);
        // The resource is opened first: if that fails, the output file is never created, and no
        // empty file is left to pass the exists() test on the next click.
        if (!resource.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return;
        out.write(resource.readAll());
        // Closing flushes the buffered text, so the browser finds the whole document on disk.
        out.close();
    }
    brevlan::openUrl(brevlan::fileUrl(path));
}

QString TForm1::helpDocumentPath() const {
    return m_helpFolder && m_helpFolder->isValid() ? m_helpFolder->filePath(QStringLiteral("irc_faq.html"))
                                                   : QString();
}

// ---- ChatHost: pages ---------------------------------------------------------------

void TForm1::addActiveLine(const QString& displayLine) { addLine(activeMemo(), displayLine); }

// Reaches every page with this caption in any case, hidden ones included. The loop walks the
// look-up itself, not a copy, so adding a line must not create, rename or close pages.
void TForm1::addPageLine(const QString& name, const QString& displayLine) {
    const auto it = m_pagesByCaption.constFind(brevlan::upperCase(name));
    if (it == m_pagesByCaption.cend())
        return;
    for (TTabSheet* p : *it)
        addLine(p->m_memo, displayLine);
}

QString TForm1::activeCaption() const {
    TTabSheet* p = activePage();
    return p ? p->m_caption : QString();
}

QLineEdit* TForm1::activeInputLine() {
    TTabSheet* p = activePage();
    return p ? p->m_edit : nullptr;
}

// Gives object names instead of pointers, so a caller can keep them: once a page is closed,
// pageByName simply finds nothing for its name.
QStringList TForm1::exactCaptionPages(const QString& caption) const {
    QStringList names;
    for (TTabSheet* p : pagesByExactCaption(caption))
        if (p->isConversation())
            names.push_back(p->objectName());
    return names;
}

TTabSheet* TForm1::pageByName(const QString& pageName) const {
    for (int i = 0; i < pageCount(); ++i)
        if (page(i)->objectName() == pageName)
            return page(i);
    return nullptr;
}

// Counts list entries, not people: a member who is both operator and voiced has "@nick" and
// "+nick" and counts twice. An unknown page, or one without a nick list, gives 0.
int TForm1::pageNickCount(const QString& pageName) const {
    TTabSheet* p = pageByName(pageName);
    return p && p->m_nickList ? p->m_nickList->count() : 0;
}

// The line is dropped silently when the page has been closed in the meantime.
void TForm1::addNamedPageLine(const QString& pageName, const QString& displayLine) {
    if (TTabSheet* p = pageByName(pageName))
        addLine(p->m_memo, displayLine);
}
