/*
 * Checks and suggests words with at most one Russian and one English Hunspell dictionary, plus the
 * user's own word list. openHunspell() only looks for the files; the first question or added word
 * makes load() read the dictionaries and then feed the user's words into each of them. Every word
 * is converted to a dictionary's own encoding on the way in, and suggestions are converted back.
 * Without Hunspell in the build, openHunspell() returns null just as it does when no dictionary is
 * found, so callers need one check for both.
 */
#include "platform/HunspellSpellChecker.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringConverter>

#if BREVLAN_HAVE_HUNSPELL
#include <hunspell.hxx>
#endif

namespace brevlan {

QStringList hunspellFolders() {
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell"),
            QStringLiteral("/usr/share/myspell")};
}

#if BREVLAN_HAVE_HUNSPELL

namespace {

// The base names of the .aff and .dic files. Their order is also the order in which the
// dictionaries are asked.
const char* const kLanguages[] = {"ru_RU", "en_US"};

struct DictionaryFiles {
    QString aff;
    QString dic;
};

// One loaded dictionary with the encoding its files are written in.
class Dictionary {
public:
    explicit Dictionary(const DictionaryFiles& files)
        : m_hunspell(QFile::encodeName(files.aff).constData(),
                     QFile::encodeName(files.dic).constData()) {
        // The encoding is named by the dictionary itself. Converters are set up only when it is
        // not UTF-8.
        const QString name = QString::fromStdString(m_hunspell.get_dict_encoding());
        m_utf8 = name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (!m_utf8) {
            m_encoder = QStringEncoder(name.toLatin1().constData());
            m_decoder = QStringDecoder(name.toLatin1().constData());
        }
    }

    // False when Qt has no converter for the named encoding; load() then leaves the dictionary
    // out.
    bool usable() const { return m_utf8 || (m_encoder.isValid() && m_decoder.isValid()); }

    bool spell(const QString& word) { return m_hunspell.spell(encode(word)); }

    QStringList suggest(const QString& word) {
        QStringList out;
        for (const std::string& s : m_hunspell.suggest(encode(word)))
            out << decode(s);
        return out;
    }

    // Changes only the dictionary in memory; the word lasts beyond this run through the user's
    // word file.
    void add(const QString& word) { m_hunspell.add(encode(word)); }

private:
    std::string encode(const QString& text) {
        if (m_utf8)
            return text.toStdString();
        const QByteArray bytes = m_encoder.encode(text);
        return bytes.toStdString();
    }
    QString decode(const std::string& text) {
        if (m_utf8)
            return QString::fromStdString(text);
        return m_decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    }

    Hunspell m_hunspell;
    bool m_utf8 = true;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

// One Cyrillic letter is enough, so a word of mixed alphabets counts as Cyrillic.
bool hasCyrillic(const QString& word) {
    for (QChar c : word)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

class HunspellSpellChecker : public SpellChecker {
public:
    HunspellSpellChecker(DataFolder folder, QList<DictionaryFiles> files)
        : m_folder(std::move(folder)), m_files(std::move(files)) {}

    bool isCorrect(const QString& word) override {
        load();
        // The first dictionary that knows the word settles it. With no usable dictionary every
        // word is wrong.
        for (auto& d : m_dictionaries)
            if (d->spell(word))
                return true;
        return false;
    }

    QStringList suggestions(const QString& word) override {
        load();
        // The dictionary of the word's own alphabet speaks first.
        const bool cyrillic = hasCyrillic(word);
        QStringList out;
        // Pass 0 takes the dictionaries that match the word's alphabet, pass 1 the others. For
        // "helo" cyrillic is false, so the English one (m_russian false) answers in pass 0 and the
        // Russian one in pass 1. A suggestion that both give keeps its first place.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < m_dictionaries.size(); ++i)
                if ((m_russian[i] == cyrillic) == (pass == 0))
                    for (const QString& s : m_dictionaries[i]->suggest(word))
                        if (!out.contains(s))
                            out << s;
        return out;
    }

    void addWord(const QString& word) override {
        const QString w = word.trimmed();
        // The file holds one word a line, and load() skips lines with a space inside, so such a
        // word could not be read back.
        if (w.isEmpty() || w.contains(QLatin1Char(' ')) || w.contains(QLatin1Char('\n')))
            return;
        load();
        // Done before any file work, so the word is accepted for the rest of this run even if it
        // cannot be saved.
        for (auto& d : m_dictionaries)
            d->add(w);
        // Keeps a word that was read from the file or added earlier from being written twice.
        if (m_userWords.contains(w))
            return;
        m_userWords.insert(w);
        const QString path = m_folder.userWordsFile();
        if (path.isEmpty() || !m_folder.makeFoldersFor(path))
            return;
        QFile file(path);
        // Must be asked before open(), which creates the file. An existing file keeps its
        // permissions.
        const bool fresh = !file.exists();
        if (!file.open(QIODevice::Append | QIODevice::WriteOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        if (fresh)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(w.toUtf8() + '\n');
    }

private:
    void load() {
        if (m_loaded)
            return;
        // Set before the work starts, so a dictionary or word file that cannot be used is not
        // tried again on each question.
        m_loaded = true;
        for (const DictionaryFiles& f : m_files) {
            auto d = std::make_unique<Dictionary>(f);
            if (!d->usable())
                continue;
            // Both vectors grow together, so index i means the same dictionary in each; a
            // dictionary skipped above enters neither.
            m_russian.push_back(QFileInfo(f.dic).baseName().startsWith(QLatin1String("ru")));
            m_dictionaries.push_back(std::move(d));
        }
        QFile file(m_folder.userWordsFile());
        // A missing word file is normal for a user who has added nothing; the dictionaries are
        // already in place by then.
        if (!file.open(QIODevice::ReadOnly))
            return;
        // A word file of an unreasonable size is not read whole.
        const QByteArray bytes = file.read(4 * 1024 * 1024);
        for (const QByteArray& line : bytes.split('\n')) {
            // Trimming also removes the carriage return of a file edited with Windows line
            // endings.
            const QString w = QString::fromUtf8(line).trimmed();
            if (w.isEmpty() || w.contains(QLatin1Char(' ')))
                continue;
            m_userWords.insert(w);
            for (auto& d : m_dictionaries)
                d->add(w);
        }
    }

    DataFolder m_folder;
    QList<DictionaryFiles> m_files;
    bool m_loaded = false;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
    std::vector<bool> m_russian;
    QSet<QString> m_userWords;
};

} // namespace

std::unique_ptr<SpellChecker> openHunspell(const DataFolder& folder, const QStringList& folders) {
    QList<DictionaryFiles> found;
    for (const char* language : kLanguages) {
        for (const QString& dir : folders) {
            const QString base = dir + QLatin1Char('/') + QLatin1String(language);
            const DictionaryFiles files{base + QLatin1String(".aff"), base + QLatin1String(".dic")};
            if (QFileInfo(files.aff).isFile() && QFileInfo(files.dic).isFile()) {
                found << files;
                // The first folder that holds both files of a language wins, so a language is
                // never loaded twice.
                break;
            }
        }
    }
    if (found.isEmpty())
        return nullptr;
    return std::make_unique<HunspellSpellChecker>(folder, found);
}

#else

std::unique_ptr<SpellChecker> openHunspell(const DataFolder&, const QStringList&) {
    return nullptr;
}

#endif

} // namespace brevlan
