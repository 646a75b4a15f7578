#include "view/MessageView.h"

#include "platform/ShellOpen.h"
#include "view/Formatting.h"
#include "view/Links.h"
#include "view/MessageLayout.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <array>

namespace {

// The smiley's text, kept with its picture so a copied selection gives it back.
constexpr int kSmileTextProperty = QTextFormat::UserProperty + 1;
constexpr int kMaxLineRead = 4096;
// A shown view catches up (size, scroll position, painting) at most this
// often, however many lines arrive: faster than the eye, and on a busy
// channel the painting costs no more than a small part of each second.
constexpr int kRefreshMs = 16;

// The character format in effect while the runs of one line are applied.
struct RunState {
    QColor foreground = IrcPalette[1];
    QColor background = IrcPalette[0];
    bool bold = false;
    bool underline = false;
    bool reverse = false;

    void apply(const FormatRun& run) {
        switch (run.Kind) {
        case fkBold:
            bold = !bold;
            break;
        case fkUnderline:
            underline = !underline;
            break;
        case fkReverse:
            reverse = !reverse;
            foreground = reverse ? IrcPalette[0] : IrcPalette[1];
            background = reverse ? IrcPalette[1] : IrcPalette[0];
            break;
        case fkColor:
            foreground = run.Foreground;
            background = run.Background;
            break;
        case fkPlain:
            *this = RunState();
            break;
        }
    }

    QTextCharFormat format() const {
        QTextCharFormat f;
        f.setForeground(foreground);
        f.setBackground(background);
        f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        f.setFontUnderline(underline);
        return f;
    }
};

// A link is marked, not given its address: every distinct format stays in the
// document for good, so the address is read from the text when clicked.
void markLink(QTextCharFormat& format) {
    format.setAnchor(true);
    format.setFontUnderline(true);
    format.setForeground(IrcPalette[12]);
}

} // namespace

class MessageViewPrivate {
public:
    explicit MessageViewPrivate(MessageView* view) : q(view) {}

    MessageView* q;
    QTextDocument* doc = nullptr;
    MessageLayout* layout = nullptr;
    QTextCursor cursor;
    QList<QImage> images;
    std::array<QImage, SmileyTableSize> pictures;   // made once per entry
    std::array<bool, SmileyTableSize> registered{}; // given to the current document
    bool passScheduled = false;
    bool scrollPending = false;
    QElapsedTimer sinceRefresh;
    QTimer refreshTimer;
    int linkStart = -1;
    int linkEnd = -1;
    Qt::MouseButton linkButton = Qt::NoButton;

    QString smileyName(int entry) const { return QStringLiteral("brevlan-smiley:%1").arg(entry); }

    // The picture of a table entry, made on first use and kept for the view's life.
    bool preparePicture(int entry) {
        if (!registered[entry]) {
            if (pictures[entry].isNull()) {
                const int index = q->smileys[entry].ImageIndex;
                if (index < 0 || index >= images.size() || images[index].isNull())
                    return false;
                pictures[entry] =
                    images[index].convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            doc->addResource(QTextDocument::ImageResource, QUrl(smileyName(entry)),
                             pictures[entry]);
            registered[entry] = true;
        }
        return true;
    }

    // A hidden view learns its size only when it is shown; display lines
    // depend on the width, so hand it the size it has been given now.
    // The view lays out its viewport on its own resize; the text follows the
    // viewport's resize.
    void syncWidth() {
        if (q->isVisible())
            return;
        for (QWidget* w : {static_cast<QWidget*>(q), q->viewport()}) {
            if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
                QResizeEvent event(w->size(), QSize());
                QCoreApplication::sendEvent(w, &event);
                w->setAttribute(Qt::WA_PendingResizeEvent, false);
            }
        }
    }

    bool hasSmileys() const {
        return std::any_of(q->smileys.begin(), q->smileys.end(),
                           [](const SmileyInfo& s) { return !s.SmileText.isEmpty(); });
    }

    // Appends plain text (codes already removed) as one new line, applying
    // the runs, turning smileys into pictures when asked and marking links.
    void appendLine(const QString& plain, const FormatRuns& runs, bool smileys);

    void schedulePass() {
        if (passScheduled)
            return;
        passScheduled = true;
        QMetaObject::invokeMethod(
            q, [this] { throttledPass(); }, Qt::QueuedConnection);
    }

    void throttledPass() {
        if (q->isVisible() && sinceRefresh.isValid() && sinceRefresh.elapsed() < kRefreshMs) {
            if (!refreshTimer.isActive())
                refreshTimer.start(int(kRefreshMs - sinceRefresh.elapsed()));
            return;
        }
        pass();
    }

    // Size, painting and the scroll position catch up with the appends and
    // deletions since the last time.
    void pass() {
        passScheduled = false;
        refreshTimer.stop();
        sinceRefresh.start();
        layout->flush();
        if (scrollPending) {
            scrollPending = false;
            QScrollBar* bar = q->verticalScrollBar();
            bar->setValue(bar->maximum());
        }
    }

    // The link range at a viewport position: [start, end) or start -1.
    std::pair<int, int> linkAt(const QPoint& viewportPos) const {
        const QPointF docPos(viewportPos.x() + q->horizontalScrollBar()->value(),
                             viewportPos.y() + q->verticalScrollBar()->value());
        const int pos = layout->hitTest(docPos, Qt::ExactHit);
        if (pos < 0)
            return {-1, -1};
        const QTextBlock block = doc->findBlock(pos);
        // Fragments of the paragraph; a link may span several (run changes).
        QList<QTextFragment> fragments;
        int hit = -1;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (pos >= f.position() && pos < f.position() + f.length())
                hit = int(fragments.size());
            fragments.append(f);
        }
        if (hit < 0 || !fragments[hit].charFormat().isAnchor())
            return {-1, -1};
        // A link may span several fragments (run changes inside it); links
        // never touch, there is always text that is not a link between them.
        int first = hit, last = hit;
        while (first > 0 && fragments[first - 1].charFormat().isAnchor() &&
               !fragments[first - 1].charFormat().isImageFormat())
            --first;
        while (last + 1 < fragments.size() && fragments[last + 1].charFormat().isAnchor() &&
               !fragments[last + 1].charFormat().isImageFormat())
            ++last;
        return {fragments[first].position(), fragments[last].position() + fragments[last].length()};
    }

    QString textOf(int start, int end) const {
        QTextCursor c(doc);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        return c.selectedText();
    }

    // Plain text of a selection; pictures give back their smiley's text.
    QString selectionText(const QTextCursor& selection) const {
        QString out;
        const int start = selection.selectionStart();
        const int end = selection.selectionEnd();
        for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() <= end;
             b = b.next()) {
            if (b.position() > start && !out.isNull())
                out += QLatin1Char('\n');
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const int fs = qMax(f.position(), start);
                const int fe = qMin(f.position() + f.length(), end);
                if (fs >= fe)
                    continue;
                const QString smile = f.charFormat().property(kSmileTextProperty).toString();
                if (!smile.isEmpty())
                    for (int i = fs; i < fe; ++i)
                        out += smile;
                else
                    out += f.text().mid(fs - f.position(), fe - fs);
            }
            if (out.isNull())
                out = QLatin1String("");
        }
        return out;
    }
};

void MessageViewPrivate::appendLine(const QString& plain, const FormatRuns& runs, bool smileys) {
    // Smileys in the plain text: leftmost first, the lower table index at equal positions.
    std::vector<SmileyMatch> found;
    if (smileys && hasSmileys()) {
        int from = 0;
        for (;;) {
            const SmileyMatch m = FindSmiley(q->smileys, plain, from);
            if (m.Position < 0)
                break;
            if (preparePicture(m.Entry))
                found.push_back(m);
            from = m.Position + m.Length;
        }
    }

    // The line as it goes into the document: one character per picture.
    QString text;
    if (found.empty()) {
        text = plain;
    } else {
        text.reserve(plain.size());
        int at = 0;
        for (const SmileyMatch& m : found) {
            text += QStringView(plain).mid(at, m.Position - at);
            text += QChar(QChar::ObjectReplacementCharacter);
            at = m.Position + m.Length;
        }
        text += QStringView(plain).mid(at);
    }
    // A run position in the plain text as a position in that line: each
    // smiley before it counts as one character; a run that starts inside a
    // smiley's text takes effect right after its picture. Runs come in the
    // order of their positions, so one walk over the smileys maps them all
    // (a line may carry thousands of both).
    std::vector<int> runAt(runs.size());
    {
        size_t k = 0;
        int shift = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            const int p = runs[i].Position;
            while (k < found.size() && p >= found[k].Position + found[k].Length) {
                shift += found[k].Length - 1;
                ++k;
            }
            runAt[i] = k < found.size() && p > found[k].Position ? found[k].Position + 1 - shift
                                                                 : p - shift;
        }
    }

    const std::vector<LinkRange> links = FindLinks(text);
    const int length = int(text.size());

    // Boundaries where the format may change.
    std::vector<int> cuts;
    cuts.reserve(runs.size() + found.size() * 2 + links.size() * 2 + 2);
    cuts.push_back(0);
    cuts.push_back(length);
    cuts.insert(cuts.end(), runAt.begin(), runAt.end());
    for (size_t i = 0, shift = 0; i < found.size(); ++i) {
        const int p = found[i].Position - int(shift);
        cuts.push_back(p);
        cuts.push_back(p + 1);
        shift += found[i].Length - 1;
    }
    for (const LinkRange& l : links) {
        cuts.push_back(l.Start);
        cuts.push_back(l.Start + l.Length);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // One edit block: the document reports the whole line once, and the
    // line is measured once afterwards instead of after every piece. The
    // block is held by the view's own cursor, which stays before the new
    // line; the text goes in through a cursor of its own that is gone when
    // the block ends, so the document has no moved cursor to report for
    // every line.
    const int end = doc->characterCount() - 1;
    cursor.beginEditBlock();
    QTextCursor at(doc);
    at.setPosition(end);
    RunState state;
    size_t nextRun = 0;
    size_t nextSmiley = 0;
    size_t nextLink = 0;
    int smileyShift = 0;
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        const int a = cuts[c];
        const int b = cuts[c + 1];
        if (a >= length)
            break;
        while (nextRun < runs.size() && runAt[nextRun] <= a)
            state.apply(runs[nextRun++]);
        QTextCharFormat format = state.format();
        while (nextLink < links.size() && links[nextLink].Start + links[nextLink].Length <= a)
            ++nextLink;
        if (nextLink < links.size() && links[nextLink].Start <= a) {
            markLink(format);
        }
        const bool picture =
            nextSmiley < found.size() && found[nextSmiley].Position - smileyShift == a;
        if (picture) {
            const SmileyMatch& m = found[nextSmiley];
            QTextImageFormat image;
            image.merge(format);
            image.setName(smileyName(m.Entry));
            image.setWidth(pictures[m.Entry].width());
            image.setHeight(pictures[m.Entry].height());
            image.setProperty(kSmileTextProperty, q->smileys[m.Entry].SmileText);
            at.insertText(QString(QChar::ObjectReplacementCharacter), image);
            smileyShift += m.Length - 1;
            ++nextSmiley;
        } else {
            at.insertText(text.mid(a, b - a), format);
        }
    }
    // The line break carries the format in effect at the end of the line.
    while (nextRun < runs.size())
        state.apply(runs[nextRun++]);
    at.insertBlock(QTextBlockFormat(), state.format());
    at = QTextCursor();
    cursor.endEditBlock();
    if (end == 0) {
        // The first line of an empty view carries the view's text cursor to
        // its end, where every later line would move it again and every trim
        // at the top would too. Put it back at the top, where it was.
        QTextCursor top = q->textCursor();
        if (!top.hasSelection() && top.position() != 0) {
            top.setPosition(0);
            q->setTextCursor(top);
        }
    }
    schedulePass();
}

MessageView::MessageView(QWidget* parent)
    : QTextEdit(parent), lines(this), d(std::make_unique<MessageViewPrivate>(this)) {
    auto* doc = new QTextDocument(this);
    doc->setUndoRedoEnabled(false);
    d->layout = new MessageLayout(doc);
    doc->setDocumentLayout(d->layout);
    d->doc = doc;
    setDocument(doc);
    d->cursor = QTextCursor(doc);
    connect(d->layout, &MessageLayout::changed, this, [this] { d->schedulePass(); });
    d->refreshTimer.setSingleShot(true);
    connect(&d->refreshTimer, &QTimer::timeout, this, [this] { d->pass(); });

    QFont font = QApplication::font();
    font.setPointSize(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setUndoRedoEnabled(false);
}

MessageView::~MessageView() {
    // The document outlives the private part by a moment: stop listening.
    disconnect(d->layout, nullptr, this, nullptr);
    d->refreshTimer.stop();
}

void MessageView::setSmileyImages(const QList<QImage>& images) {
    d->images = images;
    d->pictures.fill(QImage());
    d->registered.fill(false);
}

const QList<QImage>& MessageView::smileyImages() const {
    return d->images;
}

void MessageView::clear() {
    d->doc->clear();
    d->doc->setModified(false);
    d->registered.fill(false); // the document forgot its pictures; the view keeps them
    d->cursor = QTextCursor(d->doc);
    d->schedulePass();
}

void MessageView::scrollToBottom() {
    d->scrollPending = true;
    d->pass();
}

void MessageView::flushLayout() {
    d->pass();
}

void MessageView::mousePressEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton || button == Qt::RightButton) {
        const auto [start, end] = d->linkAt(event->position().toPoint());
        d->linkStart = start;
        d->linkEnd = end;
        d->linkButton = start >= 0 ? button : Qt::NoButton;
    }
    QTextEdit::mousePressEvent(event);
}

void MessageView::mouseReleaseEvent(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (d->linkStart >= 0 && button == d->linkButton) {
        const auto [start, end] = d->linkAt(event->position().toPoint());
        if (start == d->linkStart && end == d->linkEnd) {
            const QString link = d->textOf(start, end);
            brevlan::openUrl(LinkUrl(link));
            if (onLinkClick)
                onLinkClick(link, button);
        }
    }
    d->linkStart = d->linkEnd = -1;
    d->linkButton = Qt::NoButton;

    QTextEdit::mouseReleaseEvent(event);
    if (onMouseUp)
        onMouseUp();
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        copy();
        c.clearSelection();
        setTextCursor(c);
    }
}

void MessageView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

void MessageView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    // A hand over links, as in a browser.
    const bool overLink = d->linkAt(event->position().toPoint()).first >= 0;
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void MessageView::resizeEvent(QResizeEvent* event) {
    // A view showing its last line keeps showing it when the width changes
    // the wrapping.
    const QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() == bar->maximum();
    QTextEdit::resizeEvent(event);
    if (atBottom) {
        d->scrollPending = true;
        d->schedulePass();
    }
}

void MessageView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

QMimeData* MessageView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(d->selectionText(textCursor()));
    return data;
}

int MessageViewLines::count() const {
    QTextDocument* doc = m_view->d->doc;
    m_view->d->syncWidth();
    m_view->d->layout->resolve();
    int n = doc->lineCount();
    if (doc->lastBlock().length() <= 1)
        n -= 1; // the empty line after the last line break
    return qMax(0, n);
}

namespace {
// Display line index of the document: its paragraph and its line in it.
bool findLine(QTextDocument* doc, int index, QTextBlock& block, int& line) {
    block = doc->findBlockByLineNumber(index);
    if (!block.isValid())
        return false;
    line = index - block.firstLineNumber();
    return line >= 0 && line < block.lineCount();
}
} // namespace

QString MessageViewLines::at(int index) const {
    if (index < 0 || index >= count())
        return {};
    QTextBlock block;
    int line = 0;
    if (!findLine(m_view->d->doc, index, block, line))
        return {};
    int start = 0, length = 0;
    m_view->d->layout->lineRange(block, line, start, length);
    return block.text().mid(start, qMin(length, kMaxLineRead));
}

void MessageViewLines::removeAt(int index) {
    if (index < 0 || index >= count())
        return;
    QTextDocument* doc = m_view->d->doc;
    MessageLayout* layout = m_view->d->layout;
    QTextBlock block;
    int line = 0;
    if (!findLine(doc, index, block, line))
        return;
    int offset = 0, length = 0;
    layout->lineRange(block, line, offset, length);
    const int start = block.position() + offset;
    int end;
    if (line + 1 < block.lineCount()) {
        layout->lineRange(block, line + 1, offset, length);
        end = block.position() + offset;
    } else if (block.next().isValid()) {
        end = block.next().position();
    } else {
        end = block.position() + block.length() - 1;
    }
    if (end <= start)
        return;
    layout->prepareRemoval(start, end);
    // Inside an edit block a cursor does not ask for the layout of the
    // paragraph it moves to, which would shape it. Selected backwards, the
    // removal leaves cursors at its start where they are, so the view's own
    // cursor (at the top) is not reported as moved on every trim.
    QTextCursor c(doc);
    c.beginEditBlock();
    c.setPosition(end);
    c.setPosition(start, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.endEditBlock();
}

void MessageViewLines::append(const QString& line) {
    m_view->d->appendLine(line, {}, false);
}

void appendFormattedLine(MessageView* view, const QString& line) {
    if (!view)
        return;
    // One append at a time; the flag is cleared however the append ends.
    struct Busy {
        MessageView* v;
        explicit Busy(MessageView* view) : v(view) { v->appending = true; }
        ~Busy() { v->appending = false; }
    } busy(view);
    QString plain = line;
    const FormatRuns runs = parseFormatting(plain);
    view->d->appendLine(plain, runs, true);
    view->d->scrollPending = true;
    view->d->schedulePass();
}
