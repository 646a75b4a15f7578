// Program start. The main window is built in chat/; until it exists this
// shows a placeholder window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("КОРЛИ IRC"));
    QLabel label(QStringLiteral("Brevlan IRC: главное окно ещё строится."));
    label.setWindowTitle(QStringLiteral("Brevlan IRC"));
    label.resize(730, 534);
    label.show();
    return app.exec();
}
