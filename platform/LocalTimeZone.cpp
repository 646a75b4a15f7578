/*
 * Sets TZ only when it is absent from the environment: an empty value counts as set and is kept.
 */
#include "platform/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace brevlan {

void pinLocalTimeZone() {
    const char* zone = std::getenv("TZ");
    if (zone != nullptr)
        return;
    struct stat info {};
    if (::stat("/etc/localtime", &info) != 0)
        return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

} // namespace brevlan
