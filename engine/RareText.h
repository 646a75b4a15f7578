// A text that most records leave empty (a reason, an account, a real name):
// one pointer while empty, the text on the heap once set. Reads as a
// std::string; assigning an empty text frees it again.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace brevlan {

class RareText {
public:
    RareText() = default;
    RareText(const RareText& other) { *this = other.str(); }
    RareText(RareText&& other) noexcept = default;
    RareText& operator=(const RareText& other) {
        if (this != &other)
            *this = other.str();
        return *this;
    }
    RareText& operator=(RareText&& other) noexcept = default;
    RareText& operator=(std::string text);

    const std::string& str() const;
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !m_text; }
    std::size_t size() const { return m_text ? m_text->size() : 0; }

    friend bool operator==(const RareText& a, std::string_view b) { return a.str() == b; }
    friend std::string operator+(std::string a, const RareText& b) {
        a.append(b.str());
        return a;
    }
    friend std::string operator+(const RareText& a, std::string_view b) {
        return a.str() + std::string(b);
    }
    friend std::ostream& operator<<(std::ostream& out, const RareText& text);

private:
    std::unique_ptr<std::string> m_text; // null while empty
};

} // namespace brevlan
