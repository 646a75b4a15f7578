// Program start: the application title, the command line and the profile,
// the program's windows built by the composition root, the event loop, and a
// normal exit that destroys the windows in the reverse order so each stores
// its settings. SIGTERM and SIGINT end the loop the same way. A file the run
// could not write (and did not write later) keeps its old contents, and the
// user is told once at exit which files and why.
//
// One process runs per profile: a later start hands its irc:// link (or
// nothing, to bring the window up) to the running one and ends.
#include "platform/TerminationSignals.h"

#include "chat/ClientComposition.h"
#include "chat/LinkOpener.h"
#include "platform/DataFolder.h"
#include "platform/FileWriter.h"
#include "platform/KeychainSecretStore.h"
#include "platform/LocalTimeZone.h"
#include "platform/ProfileLocation.h"
#include "platform/SingleInstance.h"
#include "tools/PasswordVault.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    brevlan::pinLocalTimeZone();
    QApplication app(argc, argv);
    // The name message boxes carry, the same as the main window's caption.
    QApplication::setApplicationName(QStringLiteral("Brevlan IRC"));
    brevlan::quitOnTerminationSignals(app);

    const brevlan::CommandLine commandLine = brevlan::parseCommandLine(app.arguments());
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", commandLine.error.toLocal8Bit().constData());
        return 2;
    }
    for (const QString& ignored : commandLine.ignored)
        std::fprintf(stderr, "brevlan-irc: параметр пропущен: %s\n",
                     ignored.toLocal8Bit().constData());

    // Config.ini and the IRC folder: beside the executable for a portable
    // copy, in the user's XDG folders for an installed one.
    const brevlan::Profile profile = brevlan::chooseProfile(
        brevlan::processProfileInputs(commandLine.profile),
        [](const QString& folder) { return QFileInfo(folder).isWritable(); });
    if (!brevlan::createProfileFolders(profile)) {
        std::fprintf(stderr, "brevlan-irc: не удалось создать папку профиля %s\n",
                     profile.folder.dataRoot().toLocal8Bit().constData());
        return 1;
    }
    const brevlan::DataFolder& folder = profile.folder;

    brevlan::SingleInstance instance(brevlan::instanceSocketPath(folder));
    if (instance.handToRunning(commandLine.link))
        return 0;
    if (!instance.listen())
        std::fprintf(stderr, "brevlan-irc: другие запуски не смогут передать ссылку этому окну\n");

    // The passwords: in the desktop's secret store when one answers within a
    // short wait, else scrambled in Config.ini.
    brevlan::PasswordVault passwords(
        folder.configIni(),
        std::make_unique<brevlan::KeychainSecretStore>(QStringLiteral("brevlan-irc")));
    passwords.load(std::chrono::seconds(3));

    int result = 0;
    {
        MainWindowOptions options;
        options.passwords = &passwords;
        ClientComposition client(folder, std::move(options));
        MainWindow& window = client.mainWindow();
        window.show();
        QObject::connect(&instance, &brevlan::SingleInstance::messageReceived, &window,
                         [&window](const QString& message) {
                             window.bringToFront();
                             if (!message.isEmpty())
                                 window.links().openReported(message);
                         });
        // The link of this start, once the event loop runs (a connection
        // begun by "connect at start" is already under way then).
        if (!commandLine.link.isEmpty())
            QTimer::singleShot(0, &window, [&window, link = commandLine.link] {
                const QString error = window.links().open(link);
                if (!error.isEmpty())
                    QMessageBox::warning(&window, QCoreApplication::applicationName(), error);
            });
        result = app.exec();
    }

    const QStringList failed = brevlan::writeFailures();
    if (!failed.isEmpty()) {
        const QString text = failed.join(u'\n');
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        // A session that is ending (a termination signal) gets no window to wait on.
        if (!brevlan::terminationSignalReceived())
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
    }
    return result;
}
