/*
 * Checks that pinning the time zone sets TZ to :/etc/localtime when it was unset, without shifting
 * local times, and leaves a TZ already set alone. TZ belongs to the whole process, so each test
 * first creates a guard that records it and puts it back at scope exit. The first test converts
 * two fixed moments before and after the pin and compares the fields.
 */
#include "platform/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// Restores TZ as it was when the test began.
class ZoneEnvironment {
public:
    ZoneEnvironment() {
        if (const char* zone = std::getenv("TZ"))
            m_saved = zone;
        // Kept apart from the text, so an empty TZ comes back as empty and an absent one is
        // removed again.
        m_had = std::getenv("TZ") != nullptr;
    }
    ~ZoneEnvironment() {
        if (m_had)
            ::setenv("TZ", m_saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_saved;
    bool m_had = false;
};

std::tm localAt(std::time_t when) {
    std::tm parts{};
    ::localtime_r(&when, &parts);
    return parts;
}

} // namespace

TEST(LocalTimeZone, PinnedZoneGivesTheSameLocalTimes) {
    if (::access("/etc/localtime", R_OK) != 0)
        GTEST_SKIP() << "no /etc/localtime";
    // Has to precede unsetenv, because the constructor records TZ as it stands.
    ZoneEnvironment restore;
    ::unsetenv("TZ");
    ::tzset();
    // Winter and summer, so a zone with daylight saving shows both offsets.
    const std::time_t moments[] = {1767225600, 1782864000};
    std::tm before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = localAt(moments[i]);

    brevlan::pinLocalTimeZone();
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
    for (int i = 0; i < 2; ++i) {
        const std::tm after = localAt(moments[i]);
        EXPECT_EQ(after.tm_hour, before[i].tm_hour) << i;
        EXPECT_EQ(after.tm_min, before[i].tm_min) << i;
        EXPECT_EQ(after.tm_mday, before[i].tm_mday) << i;
        EXPECT_EQ(after.tm_isdst, before[i].tm_isdst) << i;
    }
}

TEST(LocalTimeZone, ZoneTheUserSetIsKept) {
    ZoneEnvironment restore;
    ::setenv("TZ", "Europe/Moscow", 1);
    brevlan::pinLocalTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Moscow");
}
