// The channel properties window: topic with its history, the ban list and
// the channel modes of the active channel page. It talks to the server only
// through plain command lines; the server's answers (ban list entries and the
// mode reply) are fed in by the main window while the window is showing.
#pragma once

#include "platform/DataFolder.h"

#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace brevlan {
class ConnectionState;
class LineSender;
class PageDirectory;
class PageWriter;
} // namespace brevlan

// What the channel properties window asks of the main window.
struct ChannelPropertiesServices {
    brevlan::LineSender& sender;
    const brevlan::ConnectionState& connection;
    const brevlan::PageDirectory& pages;
    brevlan::PageWriter& writer;
};

class ChannelPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // folder holds the topic history files (IRC/Channel_Settings/Topic).
    ChannelPropertiesDialog(const brevlan::DataFolder& folder,
                            const ChannelPropertiesServices& services, QWidget* parent = nullptr);

    // The speed button "Свойства канала" and a double click on a channel view:
    // not connected, or the active page is not a channel, gives the red note
    // on the active page and false; otherwise the window opens (modal to the
    // program, without a nested event loop) for the active page's channel,
    // cleared and filled again, and asks the server for bans and modes.
    bool openForActivePage();

    // Whether the window is showing (the replies below are meant for it only
    // then).
    bool isShowing() const;

    // Numeric 367, the reply text "<channel> <mask> [setter time]": adds the
    // mask to the ban list. A reply without a mask adds nothing.
    void banListReply(const QString& replyText);

    // Numeric 324, the reply text "<channel> +<letters> [params...]": checks
    // the boxes of the modes set, fills the limit and the key, and captions
    // the mode group "MODE " + letters and parameters.
    void channelModeReply(const QString& replyText);

    // Button handlers (also reachable by clicking the named buttons).
    void applyTopic();  // "Изменить"
    void refreshBans(); // "Обновить"
    void deleteBan();   // "Удалить"
    void editBan();     // "Редактировать", double click
    void applyBan();    // bans' "Применить"
    void applyModes();  // modes' "Применить"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString channel() const;
    void send(const std::string& line);
    void clearModes();
    void loadTopicHistory();
    QCheckBox* modeBox(QChar letter) const;

    brevlan::DataFolder m_folder;
    ChannelPropertiesServices m_services;
    QComboBox* m_topic = nullptr;
    QListWidget* m_bans = nullptr;
    QLineEdit* m_banEdit = nullptr;
    QGroupBox* m_modeGroup = nullptr;
    QCheckBox* m_modeBoxes[8] = {};
    QSpinBox* m_limit = nullptr;
    QLineEdit* m_key = nullptr;
};
