/*
 * Keeps one RFCOMM socket to a printer and runs searches for paired devices. connectTo() only
 * starts a connection and reports whether the start went well; callers then wait for isConnected()
 * before write(). A search collects what the discovery agent found, drops unpaired devices and
 * hands over the rest with an error text that is empty on success.
 */
#include "core/printing/qt_bluetooth_printer_transport.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

QtBluetoothPrinterTransport::QtBluetoothPrinterTransport() = default;
QtBluetoothPrinterTransport::~QtBluetoothPrinterTransport() = default;

void QtBluetoothPrinterTransport::connectTo(const QString& address,
                                            std::function<void(bool)> done) {
    // An earlier connection is dropped first, even when the new address then proves invalid or
    // Bluetooth is off.
    disconnect();
    const QBluetoothAddress target(address);
    if (target.isNull() || !isBluetoothOn()) return done(false);
    socket_ = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    socket_->connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // The connection completes later; the send polls isConnected() for readiness.
    done(socket_->state() != QBluetoothSocket::SocketState::UnconnectedState &&
         socket_->error() == QBluetoothSocket::SocketError::NoSocketError);
}

bool QtBluetoothPrinterTransport::isConnected() {
    return socket_ && socket_->state() == QBluetoothSocket::SocketState::ConnectedState;
}

bool QtBluetoothPrinterTransport::write(const QByteArray& bytes) {
    // True means the socket took all the bytes, not that the printer has received them.
    return isConnected() && socket_->write(bytes) == bytes.size();
}

void QtBluetoothPrinterTransport::disconnect() {
    if (!socket_) return;
    socket_->disconnectFromService();
    // Deletion waits for the event loop, so this may run inside one of the socket's own signals;
    // clearing the pointer makes a second call do nothing.
    socket_->deleteLater();
    socket_ = nullptr;
}

bool QtBluetoothPrinterTransport::isPermissionGranted() { return true; }

bool QtBluetoothPrinterTransport::isBluetoothOn() {
    QBluetoothLocalDevice local;
    return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

void QtBluetoothPrinterTransport::pairedDevices(
    std::function<void(QList<BluetoothPrinterDevice>, QString)> done) {
    if (agent_) agent_->deleteLater();
    agent_ = new QBluetoothDeviceDiscoveryAgent(this);
    auto* agent = agent_;
    // Holds its own agent pointer because agent_ may already belong to a newer search by the time
    // this one ends.
    auto report = [this, agent, done](QString error) {
        QList<BluetoothPrinterDevice> paired;
        QBluetoothLocalDevice local;
        for (const QBluetoothDeviceInfo& info : agent->discoveredDevices()) {
            if (local.pairingStatus(info.address()) != QBluetoothLocalDevice::Unpaired)
                paired.append({info.name(), info.address().toString()});
        }
        // Cuts both connections below, so an error followed by a finish calls done only once.
        agent->disconnect(this);
        agent->deleteLater();
        // Cleared only while it still names this agent; otherwise the newer search would lose its
        // pointer.
        if (agent_ == agent) agent_ = nullptr;
        done(paired, error);
    };
    connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, this, [report] { report({}); });
    connect(
        agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
        [report, agent](QBluetoothDeviceDiscoveryAgent::Error) { report(agent->errorString()); });
    agent->start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
}
