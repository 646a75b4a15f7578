// Program start: the application title, the program's windows built by the
// composition root, the event loop, and a normal exit that destroys the
// windows in the reverse order so each stores its settings. SIGTERM and
// SIGINT end the loop the same way.
#include "platform/TerminationSignals.h"

#include "chat/ClientComposition.h"
#include "platform/DataFolder.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("КОРЛИ IRC"));
    brevlan::quitOnTerminationSignals(app);

    // Config.ini and the IRC folder live beside the executable.
    const brevlan::DataFolder folder(QCoreApplication::applicationDirPath());

    int result = 0;
    {
        ClientComposition client(folder);
        client.mainWindow().show();
        result = app.exec();
    }
    return result;
}
