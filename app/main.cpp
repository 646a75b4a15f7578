// Program start: the application title, the program's windows created in
// their fixed order (each loads its settings as it is created), the event
// loop, and a normal exit that destroys the windows in the reverse order so
// each stores its settings. SIGTERM and SIGINT end the loop the same way.
// A file the run could not write (and did not write later) keeps its old
// contents, and the user is told once at exit which files and why.
#include "platform/TerminationSignals.h"

#include "bot/BotWindow.h"
#include "chat/MainWindow.h"
#include "platform/DataFolder.h"
#include "platform/FileWriter.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/DccReceiveWindow.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
#include "view/ColorPicker.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("КОРЛИ IRC"));
    brevlan::quitOnTerminationSignals(app);

    // Config.ini and the IRC folder live beside the executable.
    const brevlan::DataFolder folder(QCoreApplication::applicationDirPath());

    auto form1 = std::make_unique<MainWindow>(folder);
    auto settings = std::make_unique<SettingsDialog>(folder, form1.get(), form1.get());
    form1->IrcSettingsForm = settings.get();
    settings->connectAtStart([&form1] { form1->Irc_Connected_ButtonClick(); });
    auto commands = std::make_unique<CommandsDialog>(*form1, form1.get());
    form1->IrcCommandsForm = commands.get();
    commands->buildCommandsMenu(*form1->Irc_Commands_PopupMenu);
    auto color = std::make_unique<ColorPicker>(*form1, form1.get());
    form1->IrcColorForm = color.get();
    auto favorite = std::make_unique<FavoritesDialog>(folder, form1.get(), form1.get());
    form1->IrcFavoriteForm = favorite.get();
    auto bot = std::make_unique<BotWindow>(folder.root(), form1.get());
    form1->IrcBotForm = bot.get();
    auto channelSettings = std::make_unique<ChannelPropertiesDialog>(folder, *form1, form1.get());
    form1->IrcChannelSettingsForm = channelSettings.get();
    auto dcc = std::make_unique<DccReceiveWindow>(*form1, form1.get());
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
