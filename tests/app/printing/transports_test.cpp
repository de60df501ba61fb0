/*
 * Sends ESC/POS bytes to a printer over each kind of connection and checks both what arrives and
 * the failure text that comes back. The fixture bundles a fake Bluetooth link, a fake USB service
 * and a test clock into one set of transports, and the printer settings decide which of them a
 * send takes. Network cases use real loopback sockets, so they set the port in the transports
 * before they send. Bluetooth cases run on the test clock, which lets pauses be compared exactly
 * without waiting. USB cases list fake devices first and then read the log of ports, baud rates
 * and closes.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "core/printing/bluetooth_printer.h"
#include "core/printing/printer_transports.h"
#include "core/printing/usb_serial_printer.h"
#include "printer_fakes.h"

namespace {

// The clock comes first because members are built in declaration order: the Bluetooth fake takes a
// reference to it, and the transports hold the addresses of all three fakes.
class Transports : public ::testing::Test {
protected:
    TestClock clock;
    FakeBluetooth bluetooth{clock};
    FakeUsbService usb;
    PrinterTransports transports{&bluetooth, &usb, &clock, {}};

    // Gives an empty string for success and the failure text otherwise, so a test compares a
    // single value.
    QString send(const QByteArray& bytes, const PrinterSettings& s) {
        return failureOf(sendEscPosToSelectedPrinter(bytes, s, transports));
    }
    // Leaves the connection type at its default, which leads to the network path: plain default
    // settings fail with the network message further down.
    static PrinterSettings network(const QString& ip) {
        PrinterSettings s;
        s.networkIpAddress = ip;
        return s;
    }
    // Takes an optional so that a missing address and a blank one can be tested apart.
    static PrinterSettings bt(std::optional<QString> address) {
        PrinterSettings s;
        s.connectionType = PrinterConnectionType::bluetooth;
        s.bluetoothAddress = address;
        return s;
    }
};

// Byte i is i * 31 + 7 cut to eight bits: 7, 38, 69 and so on, with byte 8 at 255 and byte 9
// wrapping to 30. The pattern repeats only after 256 bytes, so lost or swapped pieces show. The
// product must fit an int, which it does for the largest size used here, 64 << 20, but not much
// beyond it.
QByteArray payload(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char(i * 31 + 7);
    return b;
}

// --- Network printer over loopback -----------------------------------------------------

TEST_F(Transports, NetworkSendDeliversEveryByteAndCloses) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The server listened without naming a port, so the system picked a free one that has to be
    // passed on.
    transports.network.port = server.serverPort();
    QByteArray received;
    bool peerClosed = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] { received += peer->readAll(); });
        QObject::connect(peer, &QTcpSocket::disconnected, [&, peer] {
            // Bytes that came in with the close may still be buffered. They are taken before the
            // flag is set, so whoever waits for the flag sees the whole stream.
            received += peer->readAll();
            peerClosed = true;
        });
    });
    const QByteArray bytes = payload(300000);
    // The spaces around the address must be trimmed before it is parsed.
    EXPECT_EQ(send(bytes, network("  127.0.0.1 ")), "");
    // Waiting for the disconnect also shows that the sender closes its side; comparing sooner
    // could find only part of the data.
    ASSERT_TRUE(pumpUntil([&] { return peerClosed; }));
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_EQ(received, bytes);
}

TEST_F(Transports, NetworkFailuresAreReportedNeverSucceed) {
    EXPECT_EQ(send("x", network("   ")),
              "Printer configuration error: Network printer IP is not configured.");
    EXPECT_EQ(send("x", PrinterSettings{}),
              "Printer configuration error: Network printer IP is not configured.");

    // Listening and closing again yields a port number on which nothing listens, so the connect is
    // refused at once instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    transports.network.port = closed.serverPort();
    closed.close();
    EXPECT_EQ(send("x", network("127.0.0.1")), "Printer connection error: Connection refused");
}

// A listener whose accept queue is full drops new handshakes, so a connect never completes:
// the printer that does not answer.
TEST_F(Transports, NetworkPrinterThatDoesNotAnswerTimesOut) {
    // A raw socket is used because QTcpServer would accept connections by itself and keep emptying
    // the queue.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so bind picks a free one. It is read back with getsockname in network byte
    // order, hence the ntohs.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    transports.network.port = ntohs(addr.sin_port);
    transports.network.connectTimeoutMs = 300;
    // Fill the accept queue; these are never accepted.
    QList<QTcpSocket*> fillers;
    // Linux admits one connection more than the backlog, so a single filler would not be sure to
    // block the queue. The result of each wait is ignored, since the later fillers are expected to
    // hang.
    for (int i = 0; i < 3; ++i) {
        fillers << new QTcpSocket;
        fillers.last()->connectToHost(QHostAddress::LocalHost, transports.network.port);
        fillers.last()->waitForConnected(200);
    }
    EXPECT_EQ(send("x", network("127.0.0.1")),
              "Printer connection error: Socket operation timed out");
    qDeleteAll(fillers);
    ::close(listener);
}

TEST_F(Transports, NetworkPeerThatStopsReadingIsAFailure) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    transports.network.port = server.serverPort();
    transports.network.sendTimeoutMs = 300;
    QList<QTcpSocket*> peers;  // accepted, never read
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peers.append(server.nextPendingConnection());
        // Once Qt's buffer holds 1024 bytes it stops reading the socket. The kernel buffers then
        // fill up and the sender can make no progress.
        peers.last()->setReadBufferSize(1024);  // stops taking data
    });
    // 64 << 20 is 67,108,864 bytes, meant to be far more than the socket buffers take, so the send
    // must stall and run into its 300 ms limit.
    const QString text = send(payload(64 << 20), network("127.0.0.1"));
    EXPECT_TRUE(
        text.startsWith("Printer connection error: Timed out sending to the network "
                        "printer after "))
        << text.toStdString();
}

TEST_F(Transports, NetworkPeerThatClosesEarlyIsAFailure) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    transports.network.port = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->abort();
    });
    const QString text = send(payload(64 << 20), network("127.0.0.1"));
    // Only the prefix is compared; which socket error follows it is left open.
    EXPECT_TRUE(text.startsWith("Printer connection error: ")) << text.toStdString();
}

// A receipt fits in the socket buffers at once, so only the peer's acknowledgement and its way
// of closing tell whether the printer took it.
TEST_F(Transports, NetworkSendSucceedsOnlyWhenThePeerTookEveryByte) {
    enum class Peer { closesAtOnce, reads100ThenCloses, reads100ThenResets, readsEverything };
    const struct {
        Peer peer;
        bool delivered;
        const char* name;
    } cases[] = {
        {Peer::closesAtOnce, false, "closes at once"},
        {Peer::reads100ThenCloses, false, "reads 100 bytes then closes"},
        {Peer::reads100ThenResets, false, "reads 100 bytes then resets"},
        {Peer::readsEverything, true, "reads everything"},
    };
    // All cases send the same 2100 bytes, so only the behaviour of the peer can change the
    // outcome.
    const QByteArray bytes = payload(2100);
    for (const auto& c : cases) {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        transports.network.port = server.serverPort();
        QByteArray received;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket* peer = server.nextPendingConnection();
            // The peer goes away with the server at the end of each pass, so no connection reaches
            // into the next case.
            peer->setParent(&server);
            if (c.peer == Peer::closesAtOnce) return peer->close();
            if (c.peer == Peer::readsEverything) {
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [&, peer] { received += peer->readAll(); });
                QObject::connect(peer, &QTcpSocket::disconnected, [peer] { peer->close(); });
                return;
            }
            // Only 100 bytes leave the kernel's buffer; closing over the rest resets.
            peer->setReadBufferSize(100);
            QObject::connect(peer, &QTcpSocket::readyRead, [&, c, peer] {
                // readyRead can fire again; only the first 100 bytes may be taken.
                if (!received.isEmpty()) return;
                received = peer->read(100);
                if (c.peer == Peer::reads100ThenResets) {
                    // Lingering switched on with a time of zero makes the close send a reset
                    // instead of an orderly end.
                    const linger hard{1, 0};
                    ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                                 sizeof hard);
                    peer->abort();
                } else {
                    peer->close();
                }
            });
        });
        const QString text = send(bytes, network("127.0.0.1"));
        if (c.delivered) {
            EXPECT_EQ(text, "") << c.name;
            // Nothing is pumped between the send and this check, so it holds only if a successful
            // send returns after the peer has read the last byte.
            EXPECT_EQ(received, bytes) << c.name;
        } else {
            EXPECT_TRUE(text.startsWith("Printer connection error: "))
                << c.name << ": " << text.toStdString();
        }
    }
}

// --- Bluetooth ----------------------------------------------------------------------------

TEST_F(Transports, BluetoothWaitsForReadinessThenWritesInPacedChunks) {
    bluetooth.connectedAfterMs = 1200;
    EXPECT_EQ(send(payload(1050), bt(" AA:BB:CC:DD:EE:FF ")), "");
    EXPECT_EQ(bluetooth.connects, QList<QString>{"AA:BB:CC:DD:EE:FF"});
    // 1050 bytes make ten chunks of 100 and one of 50. The assertion also guards the first() and
    // last() calls below, which need a filled list.
    ASSERT_EQ(bluetooth.writes.size(), 11);
    EXPECT_EQ(bluetooth.writes.last().size(), 50);
    EXPECT_EQ(bluetooth.writes.first(), payload(1050).left(100));
    EXPECT_EQ(bluetooth.writeTimes.first(), 1500);  // ready at 1.2 s, then 300 ms
    // The first 13 pauses belong to connecting: twelve polls of 100 ms until the link is ready at
    // 1200 ms, then 300 ms to settle. The pauses between chunks start at index 13.
    QList<int> chunkPauses = bluetooth.writeTimes.size() ? clock.pauses.mid(13) : QList<int>{};
    QList<int> expected;
    // Each chunk is followed by 20 ms, the last one too, and the tenth by a further 400 ms.
    for (int i = 1; i <= 11; ++i) {
        expected.append(20);
        if (i == 10) expected.append(400);
    }
    EXPECT_EQ(chunkPauses, expected);
    EXPECT_EQ(clock.pauses.mid(0, 13), QList<int>(12, 100) << 300);
    EXPECT_EQ(bluetooth.disconnects, 1);
}

TEST_F(Transports, BluetoothFailuresAlwaysDisconnectOnceAConnectWasTried) {
    // A readyAfter of -1 means the link never becomes ready, and a refuse of -1 means no chunk is
    // refused. With refuse at 3, three writes are recorded out of ten chunks and sending stops
    // there.
    struct Case {
        std::optional<QString> address;
        bool starts;
        qint64 readyAfter;
        int refuse;
        QString text;
        int connects, writes, disconnects;
    };
    // A blank or missing address fails before any connect, so there is nothing to disconnect. A
    // connect that does not even start is still followed by one disconnect.
    const Case cases[] = {
        {QString("  "), true, 0, -1,
         "Printer configuration error: Bluetooth printer is not selected.", 0, 0, 0},
        {std::nullopt, true, 0, -1,
         "Printer configuration error: Bluetooth printer is not selected.", 0, 0, 0},
        {QString("AA"), false, 0, -1,
         "Printer connection error: Could not connect to Bluetooth printer.", 1, 0, 1},
        {QString("AA"), true, -1, -1, "Printer connection error: Printer connection timeout.", 1, 0,
         1},
        {QString("AA"), true, 0, 3,
         "Printer connection error: Bluetooth printer did not accept data.", 1, 3, 1},
    };
    for (const auto& c : cases) {
        // A fresh clock and device for each case keep the counts and the elapsed time from adding
        // up.
        TestClock caseClock;
        FakeBluetooth device(caseClock);
        device.connectStarts = c.starts;
        device.connectedAfterMs = c.readyAfter;
        device.refuseChunk = c.refuse;
        PrinterTransports t{&device, &usb, &caseClock, {}};
        EXPECT_EQ(failureOf(sendEscPosToSelectedPrinter(payload(1000), bt(c.address), t)), c.text);
        EXPECT_EQ(device.connects.size(), c.connects) << c.text.toStdString();
        EXPECT_EQ(device.writes.size(), c.writes) << c.text.toStdString();
        EXPECT_EQ(device.disconnects, c.disconnects) << c.text.toStdString();
        // The wait for readiness gives up after 5000 ms on the test clock.
        if (c.readyAfter < 0) {
            EXPECT_EQ(caseClock.elapsedMs(), 5000);
        }
    }
}

TEST_F(Transports, EmptyStreamIsAcceptedWithoutWrites) {
    // Starts as false, so a callback that is not called before writeChunked returns fails the
    // check too.
    bool result = false;
    writeChunked(bluetooth, clock, {}, [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    EXPECT_TRUE(bluetooth.writes.isEmpty());
}

// --- USB-serial -----------------------------------------------------------------------------

QStringList labels(const QList<UsbAttempt>& attempts) {
    QStringList out;
    for (const auto& a : attempts) out << a.label + " " + QString::number(a.interfaceNumber);
    return out;
}

// By default the interfaces run -1, 0, 1 under one driver before the next driver starts, 15
// entries in all. Preferring FTDI on interface 2 puts that pair first and moves the FTDI group
// ahead of Auto, without listing it again at the end: 1 + 15 = 16.
TEST_F(Transports, UsbAttemptListsFollowThePreferenceWithoutRepeats) {
    const QStringList byDefault = labels(buildUsbAttempts(UsbDriverType::autoDetect, -1));
    EXPECT_EQ(byDefault.size(), 15);
    EXPECT_EQ(byDefault.mid(0, 4), (QStringList{"Auto -1", "Auto 0", "Auto 1", "CDC -1"}));
    EXPECT_EQ(byDefault.last(), "FTDI 1");

    const QList<UsbAttempt> ftdi = buildUsbAttempts(UsbDriverType::ftdi, 2);
    const QStringList f = labels(ftdi);
    EXPECT_EQ(f.size(), 16);
    EXPECT_EQ(f.mid(0, 5), (QStringList{"FTDI 2", "FTDI -1", "FTDI 0", "FTDI 1", "Auto -1"}));
    EXPECT_EQ(f.count("FTDI 1"), 1);
    EXPECT_EQ(ftdi.first().driverType, "ftdi");
    // Index 4 is the first Auto entry; automatic detection is passed on as an empty driver type.
    EXPECT_EQ(ftdi[4].driverType, "");
}

TEST_F(Transports, UsbFindsTheStoredDeviceAndStopsAtTheFirstGoodBaudRate) {
    // Both devices share vendor and product numbers. A stored id of just those numbers picks the
    // first match, while one with a serial number picks the device that carries it.
    usb.devices = {{"ttyUSB0", 1234, 5678, "SN1", "/dev/ttyUSB0"},
                   {"ttyUSB1", 1234, 5678, "SN2", "/dev/ttyUSB1"}};
    // Writes succeed at 19200 only, so 9600 is tried and fails first, and higher rates are not
    // reached.
    usb.writeOk = [](int baud) { return baud == 19200; };
    PrinterSettings s;
    s.connectionType = PrinterConnectionType::usb;
    s.usbDeviceId = " 1234:5678 ";
    EXPECT_EQ(send("receipt", s), "");
    EXPECT_EQ(usb.used.deviceId, "/dev/ttyUSB0");
    EXPECT_EQ(usb.log.bauds, (QList<int>{9600, 19200}));
    EXPECT_EQ(usb.log.closes, 1);
    EXPECT_EQ(usb.log.written, "receipt");
    EXPECT_EQ(usb.log.created, QList<QString>{"/none"});

    s.usbDeviceId = "1234:5678|SN2|ttyUSB1";
    usb.log = {};
    EXPECT_EQ(send("receipt", s), "");
    EXPECT_EQ(usb.used.deviceId, "/dev/ttyUSB1");

    // The port name matches the second device but the serial number matches neither, and that must
    // not be good enough.
    s.usbDeviceId = "1234:5678|SN3|ttyUSB1";
    EXPECT_EQ(send("receipt", s),
              "Printer connection error: Selected USB printer is not connected.");
    s.usbDeviceId = " ";
    EXPECT_EQ(send("receipt", s), "Printer configuration error: USB printer is not selected.");
}

TEST_F(Transports, UsbReportsEveryFailedAttempt) {
    usb.devices = {{"ttyUSB0", 1, 2, "", "/dev/ttyUSB0"}};
    PrinterSettings s;
    s.connectionType = PrinterConnectionType::usb;
    s.usbDeviceId = "1:2";

    // Without a port there is nothing to open, so the 15 attempts leave no closes in the log.
    usb.createsPorts = false;
    const QString noPort = send("x", s);
    EXPECT_TRUE(noPort.startsWith(
        "USB print failed after 15 attempts. Attempts: driver=Auto, iface=-1: Printer connection "
        "error: create() returned null port | driver=Auto, iface=0: "))
        << noPort.toStdString();
    EXPECT_EQ(usb.log.created.size(), 15);
    EXPECT_EQ(usb.log.closes, 0);

    usb.createsPorts = true;
    // The log is emptied so that the counts below cover the second send alone.
    usb.log = {};
    usb.writeOk = [](int) { return false; };
    const QString noBaud = send("x", s);
    EXPECT_TRUE(noBaud.contains(
        "driver=Auto, iface=-1: Printer connection error: all baud candidates failed: baud=9600 "
        "=> write failed ; baud=19200 => write failed ; baud=38400 => write failed ; "
        "baud=57600 => write failed ; baud=115200 => write failed | driver=Auto, iface=0"))
        << noBaud.toStdString();
    // Each attempt closes its port once, after trying five baud rates on it: 15 closes and 15 * 5
    // = 75 rates.
    EXPECT_EQ(usb.log.closes, 15);
    EXPECT_EQ(usb.log.bauds.size(), 75);
}

}  // namespace
