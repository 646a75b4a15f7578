// Spelling with the real Russian and English dictionaries of this machine,
// and the user's own words kept in IRC/Dictionary.txt.
#include "platform/HunspellSpellChecker.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Hunspell, BothLanguagesAndTheUsersOwnWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const brevlan::DataFolder folder(dir.path());
    auto checker = brevlan::openHunspell(folder);
    if (!checker)
        GTEST_SKIP() << "no Hunspell dictionary installed";
    for (const char* word : {"привет", "Москва", "hello", "world", "don't"})
        EXPECT_TRUE(checker->isCorrect(QString::fromUtf8(word))) << word;
    for (const char* word : {"прювет", "helo", "бревлан"})
        EXPECT_FALSE(checker->isCorrect(QString::fromUtf8(word))) << word;
    EXPECT_TRUE(checker->suggestions(QStringLiteral("прювет")).contains(QStringLiteral("привет")));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("helo")).contains(QStringLiteral("hello")));

    checker->addWord(QStringLiteral("бревлан"));
    checker->addWord(QStringLiteral("бревлан"));
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("бревлан")));
    QFile file(folder.userWordsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("бревлан\n").toUtf8()) << "each word stored once";
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A later run reads the word back.
    auto later = brevlan::openHunspell(folder);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->isCorrect(QStringLiteral("бревлан")));
}

TEST(Hunspell, NoDictionaryNoChecker) {
    QTemporaryDir dir;
    EXPECT_EQ(brevlan::openHunspell(brevlan::DataFolder(dir.path()), {dir.path()}), nullptr);
}

} // namespace
