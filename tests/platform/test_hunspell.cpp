// Spelling with the real Russian and English dictionaries of this machine,
// and the user's own words kept in IRC/Dictionary.txt.
#include "platform/HunspellSpellChecker.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Real dictionaries are opened by openHunspell, which gives a null pointer when it finds none; the
// first test then skips. It follows an added word from addWord into the user's file and back out
// through a second checker. The cache test puts CountingChecker behind CachedSpellChecker, so it
// needs no dictionary and can see which questions get through.
TEST(Hunspell, BothLanguagesAndTheUsersOwnWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const brevlan::DataFolder folder(dir.path());
    auto checker = brevlan::openHunspell(folder);
    if (!checker)
        GTEST_SKIP() << "no Hunspell dictionary installed";
    for (const char* word : {"привет", "Москва", "hello", "world", "don't"})
        EXPECT_TRUE(checker->isCorrect(QString::fromUtf8(word))) << word;
    // The last word has to be unknown at first, or finding it correct after addWord would prove
    // nothing.
    for (const char* word : {"прювет", "helo", "бревлан"})
        EXPECT_FALSE(checker->isCorrect(QString::fromUtf8(word))) << word;
    EXPECT_TRUE(checker->suggestions(QStringLiteral("прювет")).contains(QStringLiteral("привет")));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("helo")).contains(QStringLiteral("hello")));

    checker->addWord(QStringLiteral("бревлан"));
    checker->addWord(QStringLiteral("бревлан"));
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("бревлан")));
    QFile file(folder.userWordsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unlike the windows-1251 list files, this one is UTF-8 with a bare LF after the word.
    EXPECT_EQ(file.readAll(), QStringLiteral("бревлан\n").toUtf8()) << "each word stored once";
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A later run reads the word back.
    auto later = brevlan::openHunspell(folder);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->isCorrect(QStringLiteral("бревлан")));
}

// Accepts the single word yes and records what it is asked and given. An added word does not
// change its answers.
struct CountingChecker : brevlan::SpellChecker {
    QStringList asked;
    QStringList added;
    bool isCorrect(const QString& word) override {
        asked << word;
        return word == "yes";
    }
    QStringList suggestions(const QString&) override { return {"yes"}; }
    void addWord(const QString& word) override { added << word; }
};

TEST(CachedSpellChecker, AsksOnceAndKnowsAddedWords) {
    auto inner = std::make_unique<CountingChecker>();
    // Taken before the move. The cache owns the checker from then on, so this pointer is good only
    // while cached lives.
    CountingChecker* seen = inner.get();
    brevlan::CachedSpellChecker cached(std::move(inner));
    EXPECT_TRUE(cached.isCorrect("yes"));
    EXPECT_FALSE(cached.isCorrect("no"));
    EXPECT_FALSE(cached.isCorrect("no"));
    EXPECT_EQ(seen->asked, (QStringList{"yes", "no"}));
    cached.addWord("no");
    EXPECT_EQ(seen->added, QStringList{"no"});
    // The inner checker would still say false here, so the answer has to come from the cache.
    EXPECT_TRUE(cached.isCorrect("no")) << "the remembered answer follows the added word";
    EXPECT_EQ(cached.suggestions("x"), QStringList{"yes"});
}

TEST(Hunspell, NoDictionaryNoChecker) {
    QTemporaryDir dir;
    // The second argument names the folders to search; an empty one makes the result independent
    // of what the machine has installed.
    EXPECT_EQ(brevlan::openHunspell(brevlan::DataFolder(dir.path()), {dir.path()}), nullptr);
}

} // namespace
