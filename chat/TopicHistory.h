// The topic history of the channels with a page: every topic seen, once
// (ignoring letter case), oldest first, in the file
// IRC/Channel_Settings/Topic/<host>/<channel>.txt. A channel's file is read
// once, on its first topic, and kept in memory; a new topic is appended to the
// file. The file is capped: when it would pass MaxLines, it is rewritten with
// the newest KeptLines topics, dropping the oldest.
#pragma once

#include "platform/DataFolder.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <unordered_map>

class TopicHistory {
public:
    // Reads a history file's lines, like brevlan::loadTextLines.
    using Reader = std::function<QStringList(const QString& path, bool* ok)>;

    static constexpr qsizetype MaxLines = 600;
    static constexpr qsizetype KeptLines = 500;

    explicit TopicHistory(const brevlan::DataFolder& folder, Reader reader = {});

    // A topic seen for the channel on host: its file (and folders) created
    // when missing, the topic appended unless it is empty or already known.
    // A file that cannot be read is left alone.
    void add(const QString& host, const QString& channel, const QString& topic);
    // The channel's page is gone: its history leaves memory.
    void forget(const QString& host, const QString& channel);

private:
    struct Known {
        QStringList topics;
        QSet<QString> upper; // the topics upper-cased, for the look-up
    };
    Known* known(const QString& path);

    const brevlan::DataFolder& m_folder;
    Reader m_read;
    std::unordered_map<QString, Known> m_files;
};
