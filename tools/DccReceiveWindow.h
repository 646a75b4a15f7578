// The DCC window: shows a file or chat offer from another user and receives
// an offered file into the file the user chooses. Created once and reused
// for every offer; shown without blocking the main window.
#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QString>
#include <functional>

class DccReceiver;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace brevlan {
class PageWriter;
}

// Asks the user where to store a received file. Calls done exactly once,
// later or at once, with the chosen path, or with an empty string when the
// user cancels. Must not block (no nested event loop).
using SaveFileChooser = std::function<void(QWidget* parent, const QString& proposedName,
                                           std::function<void(const QString& path)> done)>;

class DccReceiveWindow : public QDialog {
    Q_OBJECT
public:
    explicit DccReceiveWindow(brevlan::PageWriter& pages, QWidget* parent = nullptr);
    ~DccReceiveWindow() override;

    // onDccSend: checks the offer and shows it in the file layout. An offer
    // whose address, port or size is not a valid number is refused with a
    // red line on the active page and false; the window is left as it was.
    bool showSendOffer(const QString& nick, const QString& ip, const QString& port,
                       const QString& fileName, const QString& fileSize);
    // onDccChat: checks the offer and shows it in the chat layout (no chat
    // connection is made).
    bool showChatOffer(const QString& nick, const QString& ip, const QString& port);
    // onDccResume / onDccAccept: one line on the active page each.
    void reportResume(const QString& nick, const QString& port, const QString& fileName,
                      const QString& position);
    void reportAccept(const QString& nick, const QString& port, const QString& fileName,
                      const QString& position);

    // "Принять": for a file offer asks where to store it, then receives it.
    void acceptOffer();
    // "Отмена" / "Закрыть": drops a running receive and closes the window.
    void closeTransfer();

    // The text of the status bar's one panel.
    QString statusText() const;

    // Replaces the save dialog (tests use a function that answers at once).
    void setSaveFileChooser(SaveFileChooser chooser);
    // The receiver behind the window (its TCP client is "IdTCPClient_Send").
    DccReceiver& receiver() { return *m_receiver; }

    // The standard chooser: the file dialog "SaveDialog", modal over the DCC
    // window only, asking before overwriting and showing hidden files.
    static SaveFileChooser dialogChooser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Offer {
        QString nick;
        QHostAddress address;
        quint16 port = 0;
        QString fileName;
        qint32 size = 0;
    };

    bool checkOffer(const QString& kind, const QString& nick, const QString& ip,
                    const QString& port, const QString* size, Offer& offer);
    void fillCommon(const Offer& offer, const QString& ip, const QString& port);
    void setFileLayout(bool file);
    // Enables "Принять", offers "Отмена", clears the status bar and shows
    // the window on top.
    void presentOffer();
    // One line on the active page naming the transfer word and its values.
    void reportTransfer(const QString& word, const QString& nick, const QString& port,
                        const QString& fileName, const QString& position);
    void startReceive(const Offer& offer, const QString& path);
    void endTransfer(const QString& statusText);

    brevlan::PageWriter& m_pages;
    SaveFileChooser m_chooser;
    DccReceiver* m_receiver = nullptr;
    Offer m_offer;
    QLabel* m_headline = nullptr;
    QLabel* m_userCaption = nullptr;
    QLabel* m_ipCaption = nullptr;
    QLabel* m_portCaption = nullptr;
    QLabel* m_fileNameCaption = nullptr;
    QLabel* m_fileSizeCaption = nullptr;
    QLabel* m_user = nullptr;
    QLabel* m_ip = nullptr;
    QLabel* m_port = nullptr;
    QLabel* m_fileName = nullptr;
    QLabel* m_fileSize = nullptr;
    QLabel* m_readableSize = nullptr;
    QProgressBar* m_gauge = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanel = nullptr;
};
