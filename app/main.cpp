// Program start: the application title, the program's windows created in
// their fixed order (each loads its settings as it is created), the event
// loop, and a normal exit that destroys the windows in the reverse order so
// each stores its settings. SIGTERM and SIGINT end the loop the same way.
// A file the run could not write (and did not write later) keeps its old
// contents, and the user is told once at exit which files and why.
#include "platform/TerminationSignals.h"

#include "bot/BotWindow.h"
#include "chat/MainWindow.h"
#include "chat/MainWindowServices.h"
#include "platform/DataFolder.h"
#include "platform/FileWriter.h"
#include "platform/ProfileLocation.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/DccReceiveWindow.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
#include "view/ColorPicker.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("КОРЛИ IRC"));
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

    auto form1 = std::make_unique<MainWindow>(folder);
    MainWindowServices& services = form1->services();
    auto settings = std::make_unique<SettingsDialog>(folder, form1.get());
    form1->attachSettingsDialog(settings.get());
    settings->connectAtStart([&form1] { form1->Irc_Connected_ButtonClick(); });
    auto commands = std::make_unique<CommandsDialog>(services.commands(), form1.get());
    QObject::connect(commands.get(), &CommandsDialog::awayMessageSet, form1.get(),
                     &MainWindow::setAwayMessage);
    form1->IrcCommandsForm = commands.get();
    commands->buildCommandsMenu(*form1->Irc_Commands_PopupMenu);
    auto color = std::make_unique<ColorPicker>(
        [window = form1.get()] { return window->activeInputLine(); }, form1.get());
    form1->IrcColorForm = color.get();
    const brevlan::FavoriteJoining joining = services.favorites();
    auto favorite = std::make_unique<FavoritesDialog>(folder, &joining, form1.get());
    form1->attachFavoritesDialog(favorite.get());
    auto bot = std::make_unique<BotWindow>(folder, form1.get());
    form1->attachBotWindow(bot.get());
    auto channelSettings = std::make_unique<ChannelPropertiesDialog>(
        folder, services.channelProperties(), form1.get());
    form1->IrcChannelSettingsForm = channelSettings.get();
    auto dcc = std::make_unique<DccReceiveWindow>(services, form1.get());
    form1->IrcDCCForm = dcc.get();

    form1->show();
    const int result = app.exec();

    dcc.reset();
    channelSettings.reset();
    bot->storeSettings();
    bot.reset();
    favorite.reset();
    color.reset();
    commands.reset();
    settings.reset();
    form1.reset();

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
