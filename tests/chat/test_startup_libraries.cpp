// The program at rest: the real windows built as at start, with the real
// alerts, have listed espeak-ng's voices without loading the audio library
// (Qt Multimedia, espeak-ng, PulseAudio), which comes only with the first
// sound or chosen voice, and hold no session bus connection.
#include "chat/ClientComposition.h"
#include "chat/MainWindow.h"
#include "platform/DataFolder.h"
#include "platform/OnlineCheck.h"
#include "view/Alerts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The shared objects this process has mapped.
QStringList mappedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (const qsizetype slash = line.lastIndexOf('/'); slash >= 0 && line.contains(".so"))
            names.append(QString::fromUtf8(line.mid(slash + 1)));
    names.removeDuplicates();
    return names;
}

// The names of this process's threads.
QStringList threadNames() {
    QStringList names;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    return names;
}

bool isAudioLibrary(const QString& name) {
    for (const char* prefix : {"libbrevlan_audio", "libQt6Multimedia", "libespeak-ng", "libpulse"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

TEST(StartupLibraries, VoicesAreListedWithoutLoadingTheAudioLibrary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    brevlan::DataFolder folder{dir.path()};
    MainWindowOptions options;
    options.onlineCheck = std::make_unique<brevlan::FunctionOnlineCheck>([] { return true; });
    ClientComposition client(folder, std::move(options));
    MainWindow& window = client.mainWindow();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* voices = window.findChild<QComboBox*>(QStringLiteral("Speak_ComboBox"));
    ASSERT_NE(voices, nullptr);
    EXPECT_GE(voices->findText(QStringLiteral("Russian")), 0);
    EXPECT_TRUE(voices->isEnabled());

    const QStringList libraries = mappedLibraries();
    ASSERT_FALSE(libraries.filter(QStringLiteral("libQt6Widgets")).isEmpty());
    for (const QString& name : libraries)
        EXPECT_FALSE(isAudioLibrary(name)) << name.toStdString();
    // Nor has it joined the session bus: desktop notices do that on the first one.
    EXPECT_FALSE(threadNames().contains(QStringLiteral("QDBusConnection")))
        << threadNames().join(u' ').toStdString();

    // The first sound brings it in.
    window.alerts().playEventSound(QStringLiteral("message"));
    EXPECT_FALSE(mappedLibraries().filter(QStringLiteral("libbrevlan_audio")).isEmpty());
}

} // namespace
