// The code page and the upper-casing rule for Qt strings, for the windows'
// side of the program (files, captions, list look-ups).
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace brevlan {

// windows-1251 bytes (a file's or the wire's) to text, and back; characters
// the code page lacks become '?'.
QString fromCp1251(QByteArrayView bytes);
QByteArray toCp1251(const QString& text);

// The engine's UTF-8 strings to Qt and back.
inline QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string toUtf8(const QString& s) {
    return s.toStdString();
}

// Upper-casing as the Russian Windows locale does it (see engine/CodePage.h).
QString upperCase(const QString& text);
void upperCaseInPlace(QChar* text, qsizetype size);
bool sameText(const QString& a, const QString& b);
// True when text begins with prefix, ignoring case by the same rule.
bool startsWithText(QStringView text, QStringView prefix);
// Orders two texts by their upper-cased characters: <0, 0 or >0.
int compareText(QStringView a, QStringView b);

} // namespace brevlan
