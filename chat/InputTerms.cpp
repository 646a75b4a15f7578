/*
 * Splits a typed line at its first two blanks and masks passwords in text addressed to network
 * services. Masking first checks the addressee, then the command word, and only then replaces the
 * words that follow. Everything here works on copies, so the caller still holds the original text
 * for sending.
 */
#include "chat/InputTerms.h"

#include "platform/QtText.h"

#include <QStringList>

#include <array>

// "/msg Anna hi there" gives firstWord "/msg", arguments "Anna hi there", target "Anna" and
// message "hi there". "/help" has no blank, so firstWord stays empty and both arguments and
// message hold "/help".
InputTerms splitInputLine(const QString& line) {
    InputTerms t;
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        t.arguments = line;
    } else {
        t.firstWord = line.left(blank);
        t.arguments = line.mid(blank + 1);
    }
    const qsizetype b2 = t.arguments.indexOf(QLatin1Char(' '));
    if (b2 < 0) {
        t.message = t.arguments;
    } else {
        t.target = t.arguments.left(b2);
        t.message = t.arguments.mid(b2 + 1);
    }
    return t;
}

namespace {

bool isService(const QString& name) {
    // Every service name has 2 to 8 letters (before an "@server" part).
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    const qsizetype length = at < 0 ? name.size() : at;
    // A cheap length test that spares most other names the upper-casing and the table search.
    if (length < 2 || length > 8)
        return false;
    static const std::array<const char*, 8> services = {
        "NICKSERV", "CHANSERV", "NS", "CS", "MEMOSERV", "OPERSERV", "HOSTSERV", "AUTHSERV"};
    const QString upper = brevlan::upperCase(name.left(length)); // NickServ@services.example
    for (const char* s : services)
        if (upper == QLatin1String(s))
            return true;
    return false;
}

// Service commands whose arguments carry a password.
bool carriesPassword(const QString& upperCommand) {
    static const std::array<const char*, 9> commands = {
        "IDENTIFY", "ID", "REGISTER", "GHOST", "RECOVER", "RELEASE", "REGAIN", "LOGIN", "SETPASS"};
    for (const char* c : commands)
        if (upperCommand == QLatin1String(c))
            return true;
    return false;
}

// A word that names a channel or an e-mail address is kept; the others are
// masked.
bool keepWord(QStringView word) {
    return word.startsWith(QLatin1Char('#')) || word.contains(QLatin1Char('@'));
}

// Replaces words from index first on. Empty entries, which come from repeated blanks, are kept so
// that joining restores the spacing: "IDENTIFY  abc" becomes "IDENTIFY  ***".
QString maskWordsAfter(const QStringList& words, qsizetype first) {
    QStringList out = words;
    for (qsizetype i = first; i < out.size(); ++i)
        if (!out[i].isEmpty() && !keepWord(out[i]))
            out[i] = QStringLiteral("***");
    return out.join(QLatin1Char(' '));
}

} // namespace

QString maskServicePassword(const QString& service, const QString& text) {
    if (!isService(service))
        return text;
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.isEmpty())
        return text;
    const QString command = brevlan::upperCase(words.front());
    if (carriesPassword(command))
        return maskWordsAfter(words, 1);
    // SET PASSWORD <new>, SET [#channel] PASSWORD <new>
    if (command == QLatin1String("SET")) {
        // For "SET #chan PASSWORD new" the match is at i = 2, so masking starts at word 3 and the
        // channel stays readable.
        for (qsizetype i = 1; i < words.size(); ++i)
            if (brevlan::upperCase(words[i]) == QLatin1String("PASSWORD"))
                return maskWordsAfter(words, i + 1);
    }
    return text;
}

QString maskMessageArguments(const QString& arguments) {
    const qsizetype blank = arguments.indexOf(QLatin1Char(' '));
    // The blank's position equals the target's length, so a missing blank (-1) and a one-letter
    // target both return here.
    if (blank < 2 || blank > 64) // no service name that long
        return arguments;
    const QString target = arguments.left(blank);
    const QString message = arguments.mid(blank + 1);
    const QString masked = maskServicePassword(target, message);
    return masked == message ? arguments : target + QLatin1Char(' ') + masked;
}
