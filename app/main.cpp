// Program start: the application title, the program's windows created in
// their fixed order (each loads its settings as it is created), the event
// loop, and a normal exit that destroys the windows in the reverse order so
// each stores its settings. SIGTERM and SIGINT end the loop the same way.
#include "SignalQuit.h"

#include "bot/IrcBotForm.h"
#include "chat/Form1.h"
#include "platform/DataFolder.h"
#include "tools/IrcChannelSettingsForm.h"
#include "tools/IrcCommandsForm.h"
#include "tools/IrcDCCForm.h"
#include "tools/IrcFavoriteForm.h"
#include "tools/IrcSettingsForm.h"
#include "view/IrcColorForm.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("КОРЛИ IRC"));
    brevlan::quitOnTerminationSignals(app);

    // Config.ini and the IRC folder live beside the executable.
    const brevlan::DataFolder folder(QCoreApplication::applicationDirPath());

    auto form1 = std::make_unique<TForm1>(folder);
    auto settings = std::make_unique<TIrcSettingsForm>(folder, form1.get(), form1.get());
    form1->IrcSettingsForm = settings.get();
    settings->connectAtStart([&form1] { form1->Irc_Connected_ButtonClick(); });
    auto commands = std::make_unique<TIrcCommandsForm>(*form1, form1.get());
    form1->IrcCommandsForm = commands.get();
    commands->buildCommandsMenu(*form1->Irc_Commands_PopupMenu);
    auto color = std::make_unique<TIrcColorForm>(*form1, form1.get());
    form1->IrcColorForm = color.get();
    auto favorite = std::make_unique<TIrcFavoriteForm>(folder, form1.get(), form1.get());
    form1->IrcFavoriteForm = favorite.get();
    auto bot = std::make_unique<TIrcBotForm>(folder.root(), form1.get());
    form1->IrcBotForm = bot.get();
    auto channelSettings = std::make_unique<TIrcChannelSettingsForm>(folder, *form1, form1.get());
    form1->IrcChannelSettingsForm = channelSettings.get();
    auto dcc = std::make_unique<TIrcDCCForm>(*form1, form1.get());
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
    return result;
}
