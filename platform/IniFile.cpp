/*
 * Keeps a settings file as a list of lines, so that a change touches only the line concerned and
 * comments, blank lines and line endings stay in place. The constructor decodes the file and
 * parsed() sorts each line into section, key or neither; every read and write then goes through
 * findSection() and findKey(). Writes change only the list and set m_modified. The disk is touched
 * when save() joins the lines and hands them to FileWriter::replace().
 */
#include "platform/IniFile.h"

#include "platform/FileWriter.h"
#include "platform/QtText.h"
#include "platform/TextLines.h"

#include <QFile>

namespace brevlan {

namespace {

// A settings file larger than this is not a settings file: it reads as empty
// (and is never overwritten).
constexpr qint64 MaxFileSize = 1024 * 1024;

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\v' || u == '\f' || u == 0x1A;
}

// The result is a view into the caller's text and is valid only as long as that text is.
QStringView trimmed(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Names compare ignoring case and surrounding blanks.
QString nameKey(QStringView name) {
    return upperCase(trimmed(name).toString());
}

// The name of a section header line "[name]", or false when the line is not one.
bool sectionName(QStringView line, QStringView& name) {
    QStringView t = trimmed(line);
    if (t.isEmpty() || t[0] != u'[')
        return false;
    // The last bracket closes the name, so "[a[1]]" names "a[1]", and whatever follows that
    // bracket is ignored. "[]" is a section with an empty name.
    const qsizetype close = t.lastIndexOf(u']');
    if (close <= 0)
        return false;
    name = t.mid(1, close - 1);
    return true;
}

// Splits a key line "name=value" into its trimmed name and trimmed raw value.
bool keyLine(QStringView line, QStringView& name, QStringView& value) {
    QStringView t = trimmed(line);
    if (t.isEmpty() || t[0] == u';')
        return false;
    // The first "=" divides the line: "a=b=c" gives the name "a" and the value "b=c". Only a
    // leading ";" makes a line a comment.
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    name = trimmed(t.left(eq));
    value = trimmed(t.mid(eq + 1));
    return true;
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x"; "-$1F"
// gives -31. Any other character makes the whole text invalid, and out is set only on success.
bool parseInteger(QStringView s, int& out) {
    if (s.isEmpty())
        return false;
    bool negative = false;
    qsizetype i = 0;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digits after it, such as "-" or "0x", is not a number.
    if (i >= s.size())
        return false;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * base + digit;
        // One more than INT_MAX is let through because "-2147483648" is valid; without a minus
        // sign the check after the loop rejects it. Stopping here also keeps long inputs from
        // overflowing the 64-bit value.
        if (value > qint64(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    out = int(value);
    return true;
}

// The text written after "key=": line breaks and NUL cannot be stored; a value
// that reading would change (blanks at its ends, a surrounding pair of quotes)
// goes inside quotes.
QString storedValue(const QString& value) {
    QString v = value;
    for (QChar& c : v)
        if (c == u'\0' || c == u'\r' || c == u'\n')
            c = u' ';
    // front() and back() below need at least one character.
    if (v.isEmpty())
        return v;
    const bool blankEnd = isBlank(v.front()) || isBlank(v.back());
    // Reading removes one pair of quotes, so a value that is itself "a" in quotes is stored with a
    // second pair and comes back unchanged. A lone quote mark is shorter than two characters and
    // is stored as it is.
    const bool quoted = v.size() >= 2 && v.front() == u'"' && v.back() == u'"';
    if (blankEnd || quoted)
        return u'"' + v + u'"';
    return v;
}

// A name that holds a line break (or NUL) would write a line of its own into
// the file; such a name names nothing.
bool storableName(const QString& name) {
    for (QChar c : name)
        if (c == u'\0' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    // A missing file leaves an empty list that still counts as readable, so save() can create the
    // file.
    if (!file.exists())
        return;
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
        // The list stays empty, and this flag makes save() refuse, so the contents that could not
        // be read are not overwritten.
        m_readable = false;
        return;
    }
    // Reading one byte past the limit reveals a file that has grown since its size was checked.
    QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxFileSize) {
        m_readable = false;
        return;
    }
    QString text;
    if (bytes.startsWith(Utf8Bom)) {
        // Remembered so that save() writes the same encoding back, with the mark in front; a file
        // without the mark is read and written as CP1251.
        m_utf8 = true;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else {
        text = fromCp1251(bytes);
    }
    forEachTextLine(text, [this](QStringView line, QStringView ending) {
        m_lines.append(parsed(line.toString(), ending.toString()));
    });
}

IniFile::Line IniFile::parsed(QString text, QString ending) {
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    QStringView name, value;
    // Sections are tested first, so "[a=b]" is a section and not a key. name and value are views
    // into line.text, which is why the text is moved into the line before this.
    if (sectionName(line.text, name)) {
        line.kind = Line::Section;
        line.name = upperCase(name.toString()); // a section's own name is not trimmed
    } else if (keyLine(line.text, name, value)) {
        line.kind = Line::Key;
        line.name = upperCase(name.toString());
    }
    return line;
}

int IniFile::findSection(const QString& section) const {
    const QString wanted = nameKey(section);
    // The first section of that name is used; keys under a later section of the same name are not
    // found.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Section && m_lines[i].name == wanted)
            return i;
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    const QString wanted = nameKey(key);
    if (wanted.isEmpty())
        return -1;
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        // The next section header ends the search, so a key of the same name further down is not
        // mistaken for this one.
        if (m_lines[i].kind == Line::Section)
            break;
        if (m_lines[i].kind == Line::Key && m_lines[i].name == wanted)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    // The default is used only when the key is missing: "key=" with nothing after it reads as an
    // empty string. The default is cut to the same length as a stored value.
    if (k < 0)
        return def.left(MaxValueLength);
    QStringView name, value;
    keyLine(m_lines[k].text, name, value);
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        value = value.mid(1, value.size() - 2);
    return value.left(MaxValueLength).toString();
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    if (!valueExists(section, key))
        return def;
    int value;
    // Trimmed again because quotes protect blanks: a stored " 5 " in quotes still reads as 5. Text
    // that is no number gives the default.
    return parseInteger(trimmed(readString(section, key, QString())), value) ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any number other than 0 is true. A word such as "yes" is no number and so gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    QStringView name;
    // The names are taken from the line text again because Line::name is in upper case; this way
    // callers get the file's own spelling. Repeated sections are listed repeatedly.
    for (const Line& line : m_lines)
        if (line.kind == Line::Section && sectionName(line.text, name))
            names.append(name.toString());
    return names;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

void IniFile::appendLine(const QString& text) {
    // Without this, a last line that has no line break would run together with the new one.
    if (!m_lines.isEmpty() && m_lines.back().ending.isEmpty())
        m_lines.back().ending = QStringLiteral("\r\n");
    m_lines.append(parsed(text, QStringLiteral("\r\n")));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString keyName = trimmed(key).toString();
    // A name that cannot be stored is ignored without setting m_modified, so it does not cause a
    // save.
    if (keyName.isEmpty() || !storableName(keyName) || !storableName(section))
        return;
    const QString stored = storedValue(value);
    m_modified = true;
    const int s = findSection(section);
    if (s < 0) {
        appendLine(u'[' + trimmed(section).toString() + u']');
        appendLine(keyName + u'=' + stored);
        return;
    }
    const int k = findKey(s, keyName);
    if (k >= 0) {
        QStringView name, old;
        keyLine(m_lines[k].text, name, old);
        // The name keeps the file's spelling and the line its ending, but blanks around "=" go:
        // "Key = 1" becomes "Key=2".
        m_lines[k] = parsed(name.toString() + u'=' + stored, m_lines[k].ending);
        return;
    }
    // After the section's last non-blank line.
    int end = s + 1;
    while (end < m_lines.size() && m_lines[end].kind != Line::Section)
        ++end;
    int at = end;
    // Steps back over blank lines so that they still separate this section from the next. With the
    // header at 0, a key at 1, a blank line at 2 and the next header at 3, the new key goes in at
    // 2. It never goes above the section's own header.
    while (at > s + 1 && trimmed(m_lines[at - 1].text).isEmpty())
        --at;
    if (at == m_lines.size()) {
        appendLine(keyName + u'=' + stored);
        return;
    }
    if (m_lines[at - 1].ending.isEmpty())
        m_lines[at - 1].ending = QStringLiteral("\r\n");
    m_lines.insert(at, parsed(keyName + u'=' + stored, QStringLiteral("\r\n")));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save() {
    // With nothing changed this is a success, even for a file that could not be read.
    if (!m_modified)
        return true;
    if (!m_readable)
        return false;
    QString text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += line.ending;
    }
    const QByteArray bytes = m_utf8 ? Utf8Bom + text.toUtf8() : toCp1251(text);
    FileWriter writer;
    if (!writer.replace(m_path, bytes))
        return false;
    // Reached only after a successful replacement, so after a failure the changes still count as
    // unsaved and the next save() tries again.
    m_modified = false;
    return true;
}

} // namespace brevlan
