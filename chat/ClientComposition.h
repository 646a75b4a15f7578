// The composition root: every window of the program built once, in the fixed
// order (each loads its settings as it is created), handed to the main
// window, and destroyed in the reverse order so each stores its settings.
// Used by the program's start and by the tests.
#pragma once

#include "chat/MainWindow.h"
#include "platform/DataFolder.h"
#include "tools/Favorites.h"

#include <memory>

class BotWindow;
class ChannelPropertiesDialog;
class ColorPicker;
class CommandsDialog;
class DccReceiveWindow;
class FavoritesDialog;
class SettingsDialog;

class ClientComposition {
public:
    explicit ClientComposition(const brevlan::DataFolder& folder, MainWindowOptions options = {});
    // Destroys the windows in the reverse order (the bot stores its settings
    // first).
    ~ClientComposition();
    ClientComposition(const ClientComposition&) = delete;
    ClientComposition& operator=(const ClientComposition&) = delete;

    MainWindow& mainWindow() const { return *m_main; }
    SettingsDialog& settings() const { return *m_settings; }
    CommandsDialog& commands() const { return *m_commands; }
    ColorPicker& colorPicker() const { return *m_colorPicker; }
    FavoritesDialog& favorites() const { return *m_favorites; }
    BotWindow& bot() const { return *m_bot; }
    ChannelPropertiesDialog& channelProperties() const { return *m_channelProperties; }
    DccReceiveWindow& dcc() const { return *m_dcc; }

private:
    std::unique_ptr<MainWindow> m_main;
    // What the favourites window joins with; it outlives that window.
    brevlan::FavoriteJoining m_joining;
    std::unique_ptr<SettingsDialog> m_settings;
    std::unique_ptr<CommandsDialog> m_commands;
    std::unique_ptr<ColorPicker> m_colorPicker;
    std::unique_ptr<FavoritesDialog> m_favorites;
    std::unique_ptr<BotWindow> m_bot;
    std::unique_ptr<ChannelPropertiesDialog> m_channelProperties;
    std::unique_ptr<DccReceiveWindow> m_dcc;
};
