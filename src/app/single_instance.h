#pragma once
// Open requests while the editor runs: the first instance listens on a local
// socket only its user can reach; a later "kivelon FILE..." hands the files'
// absolute paths over and ends. Only paths travel, length-prefixed UTF-8.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QWidget;

class CSingleInstance : public QObject {
    Q_OBJECT

public:
    // $XDG_RUNTIME_DIR/kivelon.socket, or a per-user name in the temporary folder.
    static QString DefaultServerName();

    explicit CSingleInstance(QString serverName = DefaultServerName(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    // A later start: gives the paths (made absolute here) to the running
    // instance. True when that instance has taken them; false when none runs
    // or it did not answer in time.
    bool SendOpenRequest(const QStringList& paths, int timeoutMs = 3000);

    // The first start: listens for requests. False when another instance
    // already listens or the socket cannot be made.
    bool Listen();
    bool IsListening() const;
    QString ServerName() const { return m_serverName; }

    // Called for each path of a request, in order, then the window is raised.
    void SetOpenHandler(std::function<void(const QString& path)> handler) { m_fnOpen = std::move(handler); }
    void SetWindow(QWidget* window) { m_pWindow = window; }

    enum class Decode { Complete, Incomplete, Malformed };
    static QByteArray EncodeRequest(const QStringList& absolutePaths);
    static Decode DecodeRequest(const QByteArray& data, QStringList* paths);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_pServer = nullptr;
    std::function<void(const QString&)> m_fnOpen;
    QPointer<QWidget> m_pWindow;
};
