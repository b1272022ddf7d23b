/*
 * Plays a device for the tests: DeviceProtocol picks commands out of bytes as they arrive, keeps a
 * frequency, answers queries with key/value frames and, once told to, sends a radio group on each
 * tick of its timer. DeviceSimulator serves one protocol over loopback TCP and sends every answer
 * to every connected socket. PtyDevice serves one over a pseudo-terminal, and a test must call
 * Poll to feed it. Both set the protocol's Send before any bytes can reach it.
 */
#include "DeviceSimulator.h"

#include "RdsEncoder.h"

#include <QHostAddress>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace orvane::test {
namespace {

// Longest first, so "1?W" is not taken for "?W" after a stray "1".
const char* const kCommands[] = {"1?W", "2?W", "?W", "?F", "?B", "?H", "?S", "?T", "?D", "?G",
                                 "*C", "*E", "*D", "*R"};

} // namespace

// A frame is the key, a colon and CRLF, the value and CRLF, then a blank line: DeviceFrame("G", "1
// 2") gives "G:\r\n1 2\r\n\r\n".
std::string DeviceFrame(const std::string& key, const std::string& value) {
    return key + ":\r\n" + value + "\r\n\r\n";
}

// Each tick of the group timer sends one group; "*R" turns the timer on and "*D" turns it off.
DeviceProtocol::DeviceProtocol(ITimerFactory& timers) : timers_(timers) {
    groupTimer_ = timers_.Create(88, false);
    groupTimer_->OnTimer = [this] { SendGroup(); };
}

DeviceProtocol::~DeviceProtocol() = default;

// Streaming means a "*R" has come since the last "*D".
bool DeviceProtocol::Streaming() const { return groupTimer_->Enabled(); }

// Bytes no command starts with are skipped one at a time. When the scan stops at what may be an
// unfinished command, that tail is kept for the next call, so "5000" and then "*F" still give
// Command("5000*F").
void DeviceProtocol::Receive(const std::string& bytes) {
    pending_ += bytes;
    size_t i = 0;
    while (i < pending_.size()) {
        // A frequency: digits followed by "*F".
        size_t d = i;
        while (d < pending_.size() && std::isdigit(static_cast<unsigned char>(pending_[d]))) ++d;
        if (d > i && pending_.compare(d, 2, "*F") == 0) {
            Command(pending_.substr(i, d + 2 - i));
            i = d + 2;
            continue;
        }
        // Digits that reach the end, or stop one byte short of it, may be a frequency whose "*F"
        // has not all come yet.
        if (d > i && d + 1 >= pending_.size()) break;  // a frequency still arriving
        // An RDS encoder's setting: "SETORV=" and a value, ended by a carriage return.
        if (pending_.compare(i, 7, "SETORV=") == 0) {
            const size_t cr = pending_.find('\r', i);
            if (cr == std::string::npos) break;
            Command(pending_.substr(i, cr - i));
            i = cr + 1;
            continue;
        }
        // The tail is a proper prefix of "SETORV=", such as "SETO".
        if (pending_.size() - i < 7 && std::string("SETORV=").compare(0, pending_.size() - i, pending_, i) == 0)
            break;  // the start of a setting still arriving
        bool matched = false;
        for (const char* c : kCommands) {
            const std::string cmd(c);
            if (pending_.compare(i, cmd.size(), cmd) == 0) {
                Command(cmd);
                i += cmd.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // Fewer than three bytes that begin like a command, such as "?" or "1?", may be cut off,
        // so the scan waits for more.
        if (pending_.size() - i < 3 && (pending_[i] == '?' || pending_[i] == '*' || pending_[i] == '1' || pending_[i] == '2'))
            break;  // may be the start of a command still arriving
        ++i;
    }
    // Only scanned bytes go; the tail that stopped the scan stays.
    pending_.erase(0, i);
}

// Every command is recorded. Without Send nothing else happens: no answer, no timer change and no
// new frequency.
void DeviceProtocol::Command(const std::string& c) {
    commands_.push_back(c);
    if (!Send) return;
    if (c == "?F") {
        char mhz[32];
        // Megahertz with two decimals, truncated: 98765 kHz gives "98.76".
        std::snprintf(mhz, sizeof mhz, "%d.%02d", frequencyKHz / 1000, (frequencyKHz % 1000) / 10);
        Send(DeviceFrame("Frequency", mhz));
    } else if (c == "*R") {
        groupTimer_->SetEnabled(true);
    } else if (c == "*D") {
        groupTimer_->SetEnabled(false);
    } else if (c.size() > 2 && c.compare(c.size() - 2, 2, "*F") == 0) {
        // Only digits come here from Receive, so "5000*F" sets 5000.
        frequencyKHz = std::stoi(c.substr(0, c.size() - 2));
    } else if (c.size() >= 2 && c.compare(c.size() - 2, 2, "?W") == 0) {
        // A device writes its point whatever the locale the test runs in.
        char digits[32];
        // to_chars ignores the locale, so the point stays '.', with two decimals.
        std::string ifText(digits, std::to_chars(digits, digits + sizeof digits, ifKHz, std::chars_format::fixed, 2).ptr);
        // Zeros are put after any sign until there are six characters: 10.7 gives "10.70" and then
        // "010.70", and -1.5 gives "-01.50".
        if (ifText.size() < 6) ifText.insert(ifText[0] == '-' ? 1 : 0, 6 - ifText.size(), '0');
        // Each of "?W", "1?W" and "2?W" gets both frames in one Send.
        Send(DeviceFrame("IF", ifText) + DeviceFrame("W", SyntheticCapture(ifKHz, pilotKHz, toneHz, toneKHz)));
    }
}

void DeviceProtocol::SendGroup() {
    // The groups are built once and shared by every protocol; each instance walks through them
    // with its own count.
    static const std::vector<Group> station = StationGroups(0x7827, "ORVANE  ", 64);
    const Group& g = station[groupsSent_ % station.size()];
    char line[32];
    std::snprintf(line, sizeof line, "%04X %04X %04X %04X", g.a, g.b, g.c, g.d);
    // The count goes up even without Send, so the cycle still advances.
    ++groupsSent_;
    if (Send) Send(DeviceFrame("G", line));
}

DeviceSimulator::DeviceSimulator(ITimerFactory& timers) : protocol_(timers) {
    protocol_.Send = [this](const std::string& bytes) { SendRaw(bytes); };
    // One signal may carry several connections, so all of them are taken.
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            ++accepted_;
            links_.push_back(s);
            // Every socket feeds the one protocol, so bytes from two sockets join one pending
            // buffer.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { protocol_.Receive(s->readAll().toStdString()); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                // The socket leaves links_ before it is deleted, so SendRaw no longer writes to
                // it.
                links_.erase(std::remove(links_.begin(), links_.end(), s), links_.end());
                s->deleteLater();
            });
        }
    });
}

DeviceSimulator::~DeviceSimulator() {
    for (QTcpSocket* s : links_) {
        // Disconnecting first keeps the disconnected handler from erasing from links_ while this
        // loop walks it.
        s->disconnect();
        delete s;
    }
}

bool DeviceSimulator::Listen(uint16_t port) {
    // Only loopback is served. Port 0 lets the system choose, and port_ then holds the real port.
    if (!server_.listen(QHostAddress::LocalHost, port)) return false;
    port_ = server_.serverPort();
    return true;
}

// Stops new connections; links already made stay open.
void DeviceSimulator::Refuse() { server_.close(); }

void DeviceSimulator::DropLinks() {
    // abort can run the disconnected handler, which erases from links_, so the loop walks a copy.
    for (QTcpSocket* s : std::vector<QTcpSocket*>(links_)) s->abort();
}

void DeviceSimulator::SendRaw(const std::string& bytes) {
    for (QTcpSocket* s : links_) {
        s->write(bytes.data(), static_cast<qint64>(bytes.size()));
        // flush pushes the bytes out now instead of on the next event loop turn.
        s->flush();
    }
}

PtyDevice::PtyDevice(ITimerFactory& timers) : protocol_(timers) {
    protocol_.Send = [this](const std::string& bytes) { peer_.Write(bytes); };
}

// Returns the bytes the master took: 0 on hang-up, empty input or error, and possibly fewer than
// offered, so a caller offers the rest again.
size_t PtyDevice::Offer(const std::string& bytes) {
    if (peer_.HungUp() || bytes.empty()) return 0;
    const ssize_t w = ::write(peer_.MasterFd(), bytes.data(), bytes.size());
    return w > 0 ? static_cast<size_t>(w) : 0;
}

void PtyDevice::Poll() {
    // Takes whatever the peer has waiting; the protocol sees bytes only when a test calls this.
    const std::string in = peer_.Read();
    if (!in.empty()) protocol_.Receive(in);
}

} // namespace orvane::test
