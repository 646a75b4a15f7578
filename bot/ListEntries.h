// The entries of one of the bot's lists as the rules match them: trailing
// blanks removed in the list itself, then upper-cased. Worked out again only
// after the list's text has changed, so a long list costs one pass per edit
// rather than one per channel message; what the rules see is still the list
// as it stands at that moment.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QPlainTextEdit;
class QTextDocument;

class ListEntries : public QObject {
    Q_OBJECT
public:
    explicit ListEntries(QObject* parent = nullptr);
    ~ListEntries() override;

    // The upper-cased entries of memo, first to last (empty lines included);
    // empty for a null memo.
    const QStringList& upperEntries(QPlainTextEdit* memo);

private:
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_watch;
    bool m_stale = true;
    QStringList m_upper;
};
