/*
 * Drives the device link through the device library. Connect sets the link up, sends the device's
 * setup commands and starts the poll timer, and Disconnect undoes all three. Each poll tick notes
 * when the library's link comes back up and resends the setup commands. It reports a TCP link that
 * never came up within the time limit. It then reads the waiting replies, passing one group on per
 * tick and acting on frequency replies. Tuning and the encoder's keep-alive write commands between
 * ticks.
 */
#include "DeviceLink.h"

#include <QThread>

#include <cstdio>

namespace orvane {

DeviceLink::DeviceLink(IDeviceLinkHost& host, IDeviceLibrary* library, IClock& clock, ITimerFactory& timers,
                       std::function<void(int)> sleep)
    : host_(host), library_(library), clock_(clock), timer_(timers.Create(kPollInterval, false)),
      sleep_(std::move(sleep)), parser_(clock) {
    timer_->OnTimer = [this] { TimerDravonTimer(); };
}

// The callback is cleared first so that a tick cannot reach this object while its members are
// being destroyed.
DeviceLink::~DeviceLink() { timer_->OnTimer = nullptr; }

void DeviceLink::Wait(int ms) {
    if (sleep_) sleep_(ms);
    else QThread::msleep(static_cast<unsigned long>(ms));
}

bool DeviceLink::Connect(const DeviceSettings& s) {
    const uint8_t kind = s.connectionType == 1 ? 1 : 0;
    int32_t port = 23;
    // The port is parsed only when it is one to nine digits, so stoi can neither throw nor
    // overflow. For example, "8080" gives 8080, while "", "80a" or "1234567890" all leave 23.
    if (!s.port.empty() && s.port.size() <= 9 &&
        s.port.find_first_not_of("0123456789") == std::string::npos)
        port = std::stoi(s.port);
    // Without a library the attempt fails in the same way as a refused connection: nothing is
    // opened and the timer stays off.
    if (!library_) {
        host_.Show("Connection error!");
        return false;
    }
    library_->ConnectionSetup(kind, s.comPort, s.host, port);
    if (!library_->Connect()) {
        host_.Show("Connection error!");
        return false;
    }
    open_ = true;
    encoder_ = s.deviceType == 1;
    // The keep-alive time is cleared so that the first KeepAlive after connecting sends at once.
    lastKeepAliveMs_.reset();
    // A TCP link is still connecting here; the library keeps the commands
    // until it is up.
    SendInitCommands();
    // A link that is already up counts as risen, so the first tick will not send the setup
    // commands a second time.
    wasUp_ = everUp_ = library_->Connected();
    // The library opens a TCP link in the background and keeps its failure
    // to itself; only the time it takes tells.
    if (kind == 1 && !wasUp_) connectStartMs_ = clock_.MonotonicMs();
    else connectStartMs_.reset();
    hostName_ = s.host;
    address_ = s.host + ":" + std::to_string(port);
    // This undoes any busy interval that a previous connection left behind.
    timer_->SetInterval(kPollInterval);
    timer_->SetEnabled(true);
    host_.EnableNoSync(true);
    return true;
}

void DeviceLink::SendInitCommands() {
    if (encoder_) {
        library_->WriteCommand("\rSETORV=254\r");
    } else {
        library_->WriteCommand("*D");
        library_->WriteCommand("*R");
        library_->WriteCommand("?F");
    }
}

void DeviceLink::Disconnect() {
    host_.EnableNoSync(false);
    timer_->SetEnabled(false);
    if (library_) library_->Disconnect();
    open_ = false;
    connectStartMs_.reset();
}

void DeviceLink::TimerDravonTimer() {
    if (!library_) return;
    // A device that the library reconnected starts fresh: it needs the
    // commands that set it up once more.
    const bool up = library_->Connected();
    // Only a rise after the first one resends the commands. A TCP link still connecting at Connect
    // keeps its queued commands, so its first rise just sets everUp_, while a later drop and rise
    // sends the commands again.
    if (open_ && up && !wasUp_) {
        if (everUp_) SendInitCommands();
        everUp_ = true;
    }
    wasUp_ = up;
    if (up) {
        connectStartMs_.reset();
    } else if (connectStartMs_ && clock_.MonotonicMs() - *connectStartMs_ >= kConnectTimeoutMs) {
        // Said once; the library keeps trying every minute on its own. It
        // tells only that the link is down, not why (refused, timed out, no
        // route), so the words claim no cause.
        connectStartMs_.reset();
        host_.ShowNaming("TCP Error: no answer from " + address_ + " within " +
                             std::to_string(kConnectTimeoutMs / 1000) + " s",
                         hostName_);
    }

    while (library_->ReadBufferLength() >= 1) {
        const std::string reply = library_->ReadResponse();
        // The reply has already been taken, so it is dropped. Any further replies stay queued
        // until a tick finds the playback no longer holds the device.
        if (host_.PlaybackHoldsDevice()) return;
        host_.AddReceivedCharacters(static_cast<int>(reply.size()));
        const std::string_view r = reply;
        if (r.starts_with("G=")) {
            const std::string_view line = r.substr(2);
            if (host_.CommandsInGroup(line)) return;
            // A "G=" line that does not parse is skipped, and the loop moves on to the next reply.
            if (!parser_.GroupConvert(line)) continue;
            host_.RestartNoSync();
            host_.SendRDSGroup(parser_.Group());
            // At most one group goes out per tick. More than 5 waiting replies switches to the 65
            // ms poll and fewer than 4 switches back to 88 ms, while 4 or 5 keep the current
            // interval so it does not flip back and forth.
            const int32_t waiting = library_->ReadBufferLength();
            if (waiting > 5) timer_->SetInterval(kBusyPollInterval);
            else if (waiting < 4) timer_->SetInterval(kPollInterval);
            return;
        }
        if (r.starts_with("Frequency=")) {
            if (const auto entry = FrequencyEntry(r.substr(10), host_.FrequencyEntries()))
                host_.SelectFrequency(*entry);
        }
    }
}

std::optional<int> DeviceLink::FrequencyEntry(std::string_view value, int entries) {
    std::string digits;
    // Text like "MHz" and the characters '.', ',' and ' ' are dropped. Setting i += 2 plus the
    // loop's ++i skips all three letters of "MHz". For example, "87.50 MHz" becomes "8750".
    for (size_t i = 0; i < value.size(); ++i) {
        if (value.substr(i, 3) == "MHz") {
            i += 2;
            continue;
        }
        const char c = value[i];
        if (c == '.' || c == ',' || c == ' ') continue;
        digits += c;
    }
    // A decimal integer with an optional sign; anything else is ignored.
    size_t at = (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) ? 1 : 0;
    if (at >= digits.size() || digits.find_first_not_of("0123456789", at) != std::string::npos) return {};
    if (digits.size() - at > 9) return {};
    long number = std::stol(digits);
    // The number is in 10 kHz steps, and entries are 100 kHz apart from 87.5 MHz. For example,
    // 8750 gives 875 - 875 = entry 0, and "100.00 MHz" gives 1000 - 875 = 125. Division truncates,
    // so 8750 to 8759 all give entry 0, and any negative value is refused below.
    const long entry = number / 10 - 875;
    if (entry < 0 || entry >= entries) return {};
    return static_cast<int>(entry);
}

std::string DeviceLink::FrequencyText(int entry) {
    char text[16];
    // This is the reverse of FrequencyEntry in kHz: entry 125 gives "100000". A negative entry
    // would give a result below 87500, but BBTUNEClick never passes one.
    std::snprintf(text, sizeof text, "%06d", 87500 + 100 * entry);
    return text;
}

void DeviceLink::BBTUNEClick(int entry) {
    if (entry < 0) return;
    const std::string kHz = FrequencyText(entry);
    // The plug-ins are told about every tune with an entry, even when neither the device nor the
    // stream is written to below.
    host_.SendTuneToPlugins(kHz);
    if (host_.DeviceSource() && !host_.StreamPlaying()) {
        host_.StopRecording();
        if (library_) {
            library_->WriteCommand(kHz + "*F");
            library_->WriteCommand("*D");
            library_->WriteCommand("*R");
        }
    } else if (host_.StreamPlaying()) {
        host_.StopRecording();
        host_.WriteToStream(kHz + "*F");
        host_.WriteToStream("*D");
        host_.WriteToStream("*R");
    } else {
        // When neither branch applies, the method skips both the wait and the reset.
        return;
    }
    // The wait blocks the calling thread unless a sleep function was passed to the constructor.
    Wait(kTuneWaitMs);
    host_.ResetDecodedData();
}

void DeviceLink::KeepAlive() {
    if (!open_ || !encoder_ || !library_) return;
    const int64_t now = clock_.MonotonicMs();
    // Elapsed time is counted in whole seconds, rounded down, so a command goes out only at 4000
    // ms or more. For example, a last send at 0 skips at 3999 (3 s) and sends at 4000 (4 s).
    if (lastKeepAliveMs_ && (now - *lastKeepAliveMs_) / 1000 <= 3) return;
    library_->WriteCommand("SETORV=100\r");
    lastKeepAliveMs_ = now;
}

} // namespace orvane
