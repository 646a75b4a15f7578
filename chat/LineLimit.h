// The line limit of the views: every view holding more lines than the
// setting loses its oldest lines. Only views that changed since the last pass
// are looked at; a new limit applies to every view.
#pragma once

#include "tools/ClientSettings.h"

#include <QHash>
#include <QObject>
#include <memory>

class MessageView;
class PageSet;

class LineLimit : public QObject {
    Q_OBJECT
public:
    // Watches every view of pages, the ones created later included.
    LineLimit(const PageSet& pages, const brevlan::ClientSettings& settings,
              QObject* parent = nullptr);

    // One pass over the changed views (run before each received line).
    void trimViews();

private:
    struct State {
        QHash<MessageView*, bool> pending;
        int limit = -1;
        bool trimming = false;
    };
    int limit() const;
    void watch(MessageView* view);
    static void trim(MessageView* view, int limit);

    const PageSet& m_pages;
    const brevlan::ClientSettings& m_settings;
    // Shared with the views' watchers, which may outlive this object while
    // the window is destroyed.
    std::shared_ptr<State> m_state;
};
