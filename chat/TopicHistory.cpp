#include "chat/TopicHistory.h"

#include "platform/QtText.h"

#include <QFileInfo>

TopicHistory::TopicHistory(const brevlan::DataFolder& folder, Reader reader)
    : m_folder(folder), m_read(std::move(reader)) {
    if (!m_read)
        m_read = [](const QString& path, bool* ok) { return brevlan::loadTextLines(path, ok); };
}

TopicHistory::Known* TopicHistory::known(const QString& path) {
    const auto it = m_files.find(path);
    if (it != m_files.end())
        return &it->second;
    if (!QFileInfo::exists(path)) {
        if (!m_folder.makeFoldersFor(path) || !brevlan::saveTextLines(path, {}))
            return nullptr;
        return &m_files[path];
    }
    bool ok = false;
    QStringList lines = m_read(path, &ok);
    if (!ok)
        return nullptr;
    Known& k = m_files[path];
    for (const QString& line : lines)
        k.upper.insert(brevlan::upperCase(line));
    k.topics = std::move(lines);
    return &k;
}

void TopicHistory::add(const QString& host, const QString& channel, const QString& topic) {
    const QString path = m_folder.topicFile(host, channel);
    if (path.isEmpty())
        return;
    Known* k = known(path);
    if (!k || topic.isEmpty())
        return;
    const QString upper = brevlan::upperCase(topic);
    if (k->upper.contains(upper))
        return;
    k->topics.append(topic);
    k->upper.insert(upper);
    if (k->topics.size() <= MaxLines) {
        brevlan::appendTextLine(path, topic);
        return;
    }
    k->topics.remove(0, k->topics.size() - KeptLines);
    k->upper.clear();
    for (const QString& t : k->topics)
        k->upper.insert(brevlan::upperCase(t));
    brevlan::saveTextLines(path, k->topics);
}

void TopicHistory::forget(const QString& host, const QString& channel) {
    const QString path = m_folder.topicFile(host, channel);
    if (!path.isEmpty())
        m_files.erase(path);
}
