/*
 * Creates the main window first, then the tool windows that use its services and have it as
 * parent, and passes them all to it in one setWindows call. The destructor takes them down in the
 * opposite order, so the main window and its services are still there while each tool window goes.
 */
#include "chat/ClientComposition.h"

#include "bot/BotWindow.h"
#include "chat/ConnectionController.h"
#include "chat/MainWindowServices.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/CommandsDialog.h"
#include "tools/DccReceiveWindow.h"
#include "tools/FavoritesDialog.h"
#include "tools/SettingsDialog.h"
#include "view/ColorPicker.h"

// m_joining is built from the main window's services, so m_main has to stay declared before it.
ClientComposition::ClientComposition(const brevlan::DataFolder& folder, MainWindowOptions options)
    : m_main(std::make_unique<MainWindow>(folder, std::move(options))),
      m_joining(m_main->services().favorites()) {
    MainWindow* main = m_main.get();
    MainWindowServices& services = main->services();
    m_settings = std::make_unique<SettingsDialog>(folder, main);
    m_commands = std::make_unique<CommandsDialog>(services.commands(), main);
    QObject::connect(m_commands.get(), &CommandsDialog::awayMessageSet, main,
                     &MainWindow::setAwayMessage);
    m_commands->buildCommandsMenu(*main->commandsMenu());
    m_colorPicker = std::make_unique<ColorPicker>([main] { return main->activeInputLine(); }, main);
    m_favorites = std::make_unique<FavoritesDialog>(folder, &m_joining, main);
    m_bot = std::make_unique<BotWindow>(folder, main);
    m_channelProperties =
        std::make_unique<ChannelPropertiesDialog>(folder, services.channelProperties(), main);
    m_dcc = std::make_unique<DccReceiveWindow>(services, main);
    main->setWindows({m_settings.get(), m_commands.get(), m_colorPicker.get(), m_favorites.get(),
                      m_bot.get(), m_channelProperties.get(), m_dcc.get()});
    // With "connect at start" set, the settings window connects once the
    // event loop runs.
    m_settings->connectAtStart([main] { main->connection().toggleConnection(); });
}

// The tool windows are owned here and are also children of the main window. Each must be deleted
// before m_main: it then leaves its parent's list of children and is not deleted a second time.
ClientComposition::~ClientComposition() {
    m_dcc.reset();
    m_channelProperties.reset();
    m_bot->storeSettings();
    m_bot.reset();
    m_favorites.reset();
    m_colorPicker.reset();
    m_commands.reset();
    m_settings.reset();
    m_main.reset();
}
