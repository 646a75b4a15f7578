// Stand-ins for what an input line is given: the words Tab completes from,
// and a dictionary of a fixed word list.
#pragma once

#include "platform/SpellChecker.h"
#include "view/CompletionSource.h"

#include <QSet>

struct FixedWords : brevlan::CompletionSource {
    QStringList nickList;
    QStringList speakers;
    QStringList channelList;
    QStringList commandList{"/join", "/part", "/query", "/quit"};

    QStringList nicks() const override { return nickList; }
    QStringList recentSpeakers() const override { return speakers; }
    QStringList channels() const override { return channelList; }
    QStringList commands() const override { return commandList; }
};

struct WordListChecker : brevlan::SpellChecker {
    QSet<QString> words;
    QStringList added;
    QStringList offered{"hello", "help"};

    bool isCorrect(const QString& word) override { return words.contains(word.toLower()); }
    QStringList suggestions(const QString&) override { return offered; }
    void addWord(const QString& word) override {
        added << word;
        words.insert(word.toLower());
    }
};
