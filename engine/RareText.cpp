/*
 * Keeps the pointer null exactly while the text is empty, so the class can answer empty() from the
 * pointer alone; reading a null one yields a single shared empty string.
 */
#include "engine/RareText.h"

#include <ostream>

namespace brevlan {

RareText& RareText::operator=(std::string text) {
    if (text.empty())
        m_text.reset();
    else if (m_text)
        *m_text = std::move(text);
    else
        m_text = std::make_unique<std::string>(std::move(text));
    return *this;
}

const std::string& RareText::str() const {
    static const std::string empty;
    return m_text ? *m_text : empty;
}

std::ostream& operator<<(std::ostream& out, const RareText& text) {
    return out << text.str();
}

} // namespace brevlan
