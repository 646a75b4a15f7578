/*
 * Keeps message views within the configured number of lines. Views that change are only noted in a
 * shared pending set; trimViews does the cutting later, so a burst of new lines costs one pass. A
 * changed limit makes that pass visit every page in the set instead.
 */
#include "chat/LineLimit.h"

#include "chat/PageSet.h"
#include "tools/ClientSettings.h"
#include "view/MessageView.h"

LineLimit::LineLimit(const PageSet& pages, const brevlan::ClientSettings& settings, QObject* parent)
    : QObject(parent), m_pages(pages), m_settings(settings), m_state(std::make_shared<State>()) {
    connect(&pages, &PageSet::pageCreated, this,
            [this](ConversationPage* page) { watch(page->memo()); });
    watch(pages.channelListPage()->memo());
}

void LineLimit::watch(MessageView* view) {
    if (!view)
        return;
    // The lambda holds the state by shared pointer, since the connection belongs to the view and
    // may outlast this object.
    auto changed = [state = m_state, view] {
        if (!state->trimming)
            state->pending.insert(view, true);
    };
    connect(view, &MessageView::linesChanged, view, changed);
    // A destroyed view leaves the set, so no later pass touches a dangling pointer.
    connect(view, &QObject::destroyed, view,
            [state = m_state, view] { state->pending.remove(view); });
    m_state->pending.insert(view, true);
}

int LineLimit::limit() const {
    return m_settings.maxLines;
}

void LineLimit::trim(MessageView* view, int limit) {
    int count = view->lines().count();
    while (count > limit) {
        view->lines().removeAt(0);
        const int left = view->lines().count();
        if (left >= count)
            break; // nothing more can be taken away
        count = left;
    }
}

void LineLimit::trimViews() {
    State& state = *m_state;
    const int limit = this->limit();
    // While this is set, line changes caused by the trimming itself do not queue the view again.
    state.trimming = true;
    if (limit != state.limit) {
        state.limit = limit;
        state.pending.clear();
        for (int i = 0; i < m_pages.count(); ++i)
            if (MessageView* view = m_pages.page(i)->memo())
                trim(view, limit);
    } else if (!state.pending.isEmpty()) {
        // The keys are copied and the set emptied first, so the loop does not depend on the set
        // staying unchanged.
        const QList<MessageView*> pending = state.pending.keys();
        state.pending.clear();
        for (MessageView* view : pending)
            trim(view, limit);
    }
    state.trimming = false;
}
