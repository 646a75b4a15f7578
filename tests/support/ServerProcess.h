// The process of a real server a test starts (ngircd, InspIRCd, Anope, ZNC):
// started with its console captured, waited on until it accepts connections,
// and ended with SIGTERM (killed when it lingers).
#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brevlan::test {

class ServerProcess {
public:
    // name: how messages call the server ("ngircd").
    explicit ServerProcess(QString name);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts program with arguments (prepare may set the working folder, the
    // environment or a child modifier first) and waits until it runs. False,
    // with error() saying why, when it does not start within timeoutMs.
    bool start(const QString& program, const QStringList& arguments, int timeoutMs,
               const std::function<void(QProcess&)>& prepare = {});
    // Waits until every port on 127.0.0.1 accepts a connection. False, with
    // error() holding the console, when the process ends first or timeoutMs
    // passes.
    bool waitForPorts(const QList<quint16>& ports, int timeoutMs);
    // Ends the process: SIGTERM, then a kill after graceMs.
    void stop(int graceMs = 3000);
    bool running() const;

    // Everything the process wrote so far, across restarts.
    QString console() const;
    QString error() const { return m_error; }

private:
    QString m_name;
    std::unique_ptr<QProcess> m_process;
    mutable QString m_console;
    QString m_error;
};

// Runs attempt up to three times while it fails: a server listens on ports
// that were free only a moment ago, which another process may take first.
bool startOnFreshPorts(const std::function<bool()>& attempt);

// A copy of binary in folder: a packaged AppArmor profile, where enforced,
// lets the installed program read only its own folders, while a copy is not
// confined and reads a configuration generated in folder. binary itself when
// it cannot be copied.
QString unconfinedCopy(const QString& binary, const QString& folder);

} // namespace brevlan::test
