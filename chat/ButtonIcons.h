// Pictures of the main window's tool buttons: the desktop icon theme's icon
// when it has one, else a small drawn picture.
#pragma once

#include <QIcon>

namespace brevlan {

enum class ButtonPicture {
    Clear,
    Favorite,
    ChannelSettings,
    Channels,
    Commands,
    Bot,
    Settings,
    Log,
    Faq,
    Close
};

QIcon buttonIcon(ButtonPicture picture);

} // namespace brevlan
