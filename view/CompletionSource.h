// What Tab completion in an input line draws on: the page's nicks, who spoke
// there lately, the open channels and the slash commands. The page that owns
// the input line supplies them when Tab is pressed.
#pragma once

#include <QStringList>

namespace brevlan {

class CompletionSource {
public:
    virtual ~CompletionSource() = default;

    // The nicks of the page's nick list, without status prefixes ("@", "+").
    virtual QStringList nicks() const = 0;
    // Nicks that spoke on the page, the most recent first.
    virtual QStringList recentSpeakers() const = 0;
    // Captions of the open channel pages ("#hack").
    virtual QStringList channels() const = 0;
    // Slash-command words as typed ("/join").
    virtual QStringList commands() const = 0;
};

} // namespace brevlan
