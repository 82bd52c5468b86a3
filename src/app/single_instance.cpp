/*
 * Hands file paths from a later start of the program to the instance already running, over a local
 * socket. The sender makes the paths absolute, encodes them into one request, writes it and waits
 * for a one-byte acknowledgement. The listener gathers bytes per connection until the decoder
 * reports a whole request, acknowledges it, then passes each path to the open handler and brings
 * the window forward. Both sides must use the same server name, and the listening side works
 * through Qt signals, so it needs a running event loop.
 */
#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <unistd.h>

namespace {
// Eight bytes that lead a request; DecodeRequest rejects data that differs from them as soon as
// the first wrong byte is in.
const QByteArray kMagic = QByteArrayLiteral("KVOPEN1\n");
constexpr char kAck = '\x06';
// Generous for any real request, small enough that nobody can fill our memory.
constexpr quint32 kMaxPaths = 256;
constexpr quint32 kMaxPathBytes = 16 * 1024;
// Takes effect before the two limits above do together: 256 paths of 16 KiB would come to 4 MiB.
constexpr qsizetype kMaxRequestBytes = 1024 * 1024;
constexpr int kConnectionTimeoutMs = 5000;

void AppendU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// Moves pos only on success. The difference is signed, so a pos beyond the end also gives false:
// with 3 bytes received and pos at 8, it is -5.
bool ReadU32(const QByteArray& data, qsizetype& pos, quint32* v)
{
    if (data.size() - pos < 4)
        return false;
    *v = qFromBigEndian<quint32>(data.constData() + pos);
    pos += 4;
    return true;
}
}  // namespace

QString CSingleInstance::DefaultServerName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/kivelon.socket");
    // The user id keeps the names of different users apart.
    return QStringLiteral("kivelon-%1").arg(getuid());
}

CSingleInstance::CSingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

CSingleInstance::~CSingleInstance() = default;

// Layout: magic, path count, then a byte length and the UTF-8 bytes for each path. The single path
// "/a" gives 8 + 4 + 4 + 2 = 18 bytes.
QByteArray CSingleInstance::EncodeRequest(const QStringList& absolutePaths)
{
    QByteArray out = kMagic;
    AppendU32(out, quint32(absolutePaths.size()));
    for (const QString& path : absolutePaths) {
        const QByteArray utf8 = path.toUtf8();
        AppendU32(out, quint32(utf8.size()));
        out += utf8;
    }
    return out;
}

// Decodes from the start on each call, so the caller passes all bytes received so far. Incomplete
// means that more bytes may finish the request, Malformed that none can. Use paths only after
// Complete; otherwise it may hold just the first few.
CSingleInstance::Decode CSingleInstance::DecodeRequest(const QByteArray& data, QStringList* paths)
{
    paths->clear();
    if (data.size() > kMaxRequestBytes)
        return Decode::Malformed;
    // Compares only what has arrived: "KVO" passes and ends as Incomplete below, "KVX" fails at
    // once.
    const qsizetype head = std::min(data.size(), kMagic.size());
    if (data.left(head) != kMagic.left(head))
        return Decode::Malformed;
    qsizetype pos = kMagic.size();
    quint32 count = 0;
    if (!ReadU32(data, pos, &count))
        return Decode::Incomplete;
    if (count > kMaxPaths)
        return Decode::Malformed;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!ReadU32(data, pos, &length))
            return Decode::Incomplete;
        if (length == 0 || length > kMaxPathBytes)
            return Decode::Malformed;
        if (data.size() - pos < qsizetype(length))
            return Decode::Incomplete;
        const QByteArray utf8 = data.mid(pos, length);
        pos += length;
        // Stateless makes a UTF-8 sequence cut off at the end an error instead of keeping it for a
        // next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = decoder(utf8);
        if (decoder.hasError() || utf8.contains('\0') || !QDir::isAbsolutePath(path))
            return Decode::Malformed;
        paths->append(path);
    }
    // A connection carries one request, so bytes after the last path are an error.
    if (pos != data.size())
        return Decode::Malformed;
    return Decode::Complete;
}

// timeoutMs bounds each wait separately, so the whole exchange can take longer than that.
bool CSingleInstance::SendOpenRequest(const QStringList& paths, int timeoutMs)
{
    QStringList absolute;
    // Relative paths must be resolved here, against this process's working directory; the running
    // instance may have another.
    for (const QString& p : paths)
        absolute << QFileInfo(p).absoluteFilePath();
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(EncodeRequest(absolute));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The first instance answers once it has taken the request.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    char ack = 0;
    return socket.read(&ack, 1) == 1 && ack == kAck;
}

bool CSingleInstance::Listen()
{
    if (IsListening())
        return true;
    if (!m_pServer) {
        m_pServer = new QLocalServer(this);
        m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_pServer, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    }
    // Someone answers: another instance runs. Nobody: at most a socket left by
    // a crash. Asked first, since listening would take the name over silently.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500))
        return false;
    // On Unix a leftover socket file would make listen fail with the address in use.
    QLocalServer::removeServer(m_serverName);
    return m_pServer->listen(m_serverName);
}

bool CSingleInstance::IsListening() const { return m_pServer && m_pServer->isListening(); }

void CSingleInstance::OnNewConnection()
{
    // Several clients may be waiting, so the queue is emptied.
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A client that never finishes its request is dropped.
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    // A request can arrive in pieces; the earlier ones wait in a property of the socket, so each
    // connection has its own buffer.
    QByteArray data = socket->property("request").toByteArray() + socket->readAll();
    QStringList paths;
    switch (DecodeRequest(data, &paths)) {
    case Decode::Incomplete:
        socket->setProperty("request", data);
        return;
    case Decode::Malformed:
        socket->abort();
        return;
    case Decode::Complete:
        break;
    }
    socket->setProperty("request", QVariant());
    // Acknowledged before the files are opened, since opening could outlast the sender's wait,
    // 3000 ms by default.
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    for (const QString& path : paths)
        if (m_fnOpen)
            m_fnOpen(path);
    // Also runs for a request with no paths: a bare second start just raises the window. The
    // QPointer is null once the window is destroyed.
    if (m_pWindow) {
        if (m_pWindow->isMinimized())
            m_pWindow->showNormal();
        m_pWindow->show();
        m_pWindow->raise();
        m_pWindow->activateWindow();
    }
}
