// The component on a real pseudo-terminal: opening and closing, the texts of
// its refusals and failures, and the line settings as the tty holds them.
#include "ScLine.h"
#include "SerialFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fstream>

using namespace orvane;
using namespace orvane::test;

using ScCommOpen = SerialFixture;

namespace {

// A failure's text ends in the system's own words for its error, in the
// language of the process's locale.
std::string Failure(const std::string& what, int code) {
    // Builds the text the component raises for a failed system call: the label, the error number
    // in parentheses, a comma and strerror's words. Failure("Error writing dcb", EINVAL) reads
    // "Error writing dcb (N), " followed by strerror(EINVAL), with N the value of EINVAL, so an
    // expectation matches only when the component failed with that very errno.
    return what + " (" + std::to_string(code) + "), " + std::strerror(code);
}

} // namespace

TEST_F(ScCommOpen, OpensClosesAndReopens) {
    int opened = 0, closed = 0;
    // The callbacks count real transitions, so after two rounds each must have run exactly twice:
    // once per Open and once per Close.
    comm.OnOpen = [&](TScComponent*) { ++opened; };
    comm.OnClose = [&](TScComponent*) { ++closed; };
    // Two rounds show that a closed port opens again with a valid handle and restarts both its
    // event thread and its write thread.
    for (int round = 0; round < 2; ++round) {
        comm.Open();
        ASSERT_TRUE(comm.IsOpen());
        EXPECT_GE(comm.Handle(), 0);
        EXPECT_TRUE(comm.EventThreadRunning());
        EXPECT_TRUE(comm.WriteThreadRunning());
        comm.Close();
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_FALSE(comm.EventThreadRunning());
        EXPECT_FALSE(comm.WriteThreadRunning());
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 2);
    // sleeps collects the waits the component asks for through the fixture's sleep hook. Each
    // round adds one 300 ms entry, so two rounds give {300, 300}.
    EXPECT_EQ(sleeps, (std::vector<int>{300, 300}));
    // Closing a closed port neither calls OnClose nor waits.
    comm.Close();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(sleeps.size(), 2u);
}

TEST_F(ScCommOpen, FailuresCarryTheirTexts) {
    TScComm missing;
    // The device name is a format whose %d takes PortNum, so this opens /nonexistent/tty3, and the
    // refusal names the formatted path.
    missing.SetDeviceName("/nonexistent/tty%d");
    missing.SetPortNum(3);
    EXPECT_EQ(Raised([&] { missing.Open(); }), "Specified device not found (/nonexistent/tty3).");
    EXPECT_FALSE(missing.IsOpen());

    missing.SetDeviceName("COM%d");
    missing.SetPortNum(200);
    // A COM name with no link in the user's data folder falls back to the serial device one below
    // its number. COM200 gives /dev/ttyS199, just as COM3 gives /dev/ttyS2 further down.
    EXPECT_EQ(Raised([&] { missing.Open(); }), "Specified device not found (/dev/ttyS199).");

    // A file that is no line cannot take a device control block.
    QTemporaryDir dir;
    const std::string plain = dir.path().toStdString() + "/plain";
    // A regular file opens like a device. The failure comes only when line settings are written to
    // it, and it carries ENOTTY.
    std::ofstream(plain) << "x";
    TScComm file;
    file.SetDeviceName(plain);
    EXPECT_EQ(Raised([&] { file.Open(); }), Failure("Error writing dcb", ENOTTY));
    EXPECT_FALSE(file.IsOpen());
    // With line settings left unwritten, the opening gets one step further and fails at the
    // timeouts. This shows that the device control block is written before the timeouts.
    file.SetUpdateDCB(false);
    EXPECT_EQ(Raised([&] { file.Open(); }), Failure("Error setting timeouts", ENOTTY));
    EXPECT_FALSE(file.IsOpen());

    // Four data bits exist on no Linux line: the opening fails and closes.
    comm.SetDatabits(db4);
    EXPECT_EQ(Raised([&] { comm.Open(); }), Failure("Error writing dcb", EINVAL));
    EXPECT_FALSE(comm.IsOpen());
    comm.SetDatabits(db7);
    comm.Open();
    // A second Open is refused by the component itself, so its text carries no error number.
    EXPECT_EQ(Raised([&] { comm.Open(); }), "Can't perform this operation while port is open");
    // Data bits are not a closed-only setting. While the port is open the change goes straight to
    // the line and fails there with EINVAL, giving the same text as at opening.
    EXPECT_EQ(Raised([&] { comm.SetDatabits(db4); }), Failure("Error writing dcb", EINVAL));
}

// A rate of 0 hangs a real line up; the user rate it would come from is
// refused like any other setting the line cannot take.
TEST_F(ScCommOpen, AUserRateOfZeroIsRefused) {
    // brUser takes its rate from UserBaudrate, which starts at 0.
    comm.SetBaudrate(brUser);
    ASSERT_EQ(comm.UserBaudrate(), 0);
    EXPECT_EQ(Raised([&] { comm.Open(); }), Failure("Error writing dcb", EINVAL));
    EXPECT_FALSE(comm.IsOpen());
    // A negative user rate is refused in the same way as zero.
    comm.SetUserBaudrate(-9600);
    EXPECT_EQ(Raised([&] { comm.Open(); }), Failure("Error writing dcb", EINVAL));
    EXPECT_FALSE(comm.IsOpen());

    // 31250 is not one of the listed rates, yet the pseudo-terminal accepts it as a user rate, so
    // the port opens.
    comm.SetUserBaudrate(31250);
    comm.Open();
    EXPECT_EQ(Raised([&] { comm.SetUserBaudrate(0); }), Failure("Error writing dcb", EINVAL));
    // Choosing a listed rate resets UserBaudrate to 0, so going back to brUser afterwards asks the
    // line for a rate of 0 and fails.
    comm.SetBaudrate(br9600);
    ASSERT_EQ(comm.UserBaudrate(), 0);
    EXPECT_EQ(Raised([&] { comm.SetBaudrate(brUser); }), Failure("Error writing dcb", EINVAL));
    // The line keeps the last rate it could take.
    scline::Settings line;
    // scline::Read fills Settings from the descriptor and returns 0 on success. The failed switch
    // to brUser left the line at 9600.
    ASSERT_EQ(scline::Read(comm.Handle(), line), 0);
    EXPECT_EQ(line.baud, 9600u);
}

TEST_F(ScCommOpen, SettingsThatNeedAClosedPortAreRefusedWhileOpen) {
    comm.Open();
    const std::string name = comm.DeviceName();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> unchanged;
    };
    // A buffer set with a read size of 8192, against the default 4096, for SetBuffers to copy in
    // once the port is closed.
    TScBuffers bigger;
    bigger.SetReadSize(8192);
    // Each case pairs a change with a check that the earlier value survived the refusal: PortNum
    // 0, a non-empty event set, read size 4096 and write size 2048 are the values in force while
    // open. A size changed through the Buffers() reference is refused as well, so the nested
    // object also checks the port's state.
    const Case cases[] = {
        {"PortNum", [&] { comm.SetPortNum(5); }, [&] { return comm.PortNum() == 0; }},
        {"DeviceName", [&] { comm.SetDeviceName("COM%d"); }, [&] { return comm.DeviceName() == name; }},
        {"MonitorEvents", [&] { comm.SetMonitorEvents({}); }, [&] { return !comm.MonitorEvents().Empty(); }},
        {"DirectWrite", [&] { comm.SetDirectWrite(true); }, [&] { return !comm.DirectWrite(); }},
        {"UpdateDCB", [&] { comm.SetUpdateDCB(false); }, [&] { return comm.UpdateDCB(); }},
        {"Buffers", [&] { comm.SetBuffers(bigger); }, [&] { return comm.Buffers().ReadSize() == 4096; }},
        {"Buffers.WriteSize", [&] { comm.Buffers().SetWriteSize(16); },
         [&] { return comm.Buffers().WriteSize() == 2048; }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Raised(c.change), "Can't perform this operation while port is open") << c.what;
        EXPECT_TRUE(c.unchanged()) << c.what;
    }
    comm.Close();
    // Raised returns an empty text when nothing was thrown. Once the port is closed, every change
    // in the list goes through.
    for (const Case& c : cases) EXPECT_EQ(Raised(c.change), "") << c.what;
    // SetBuffers copied the read size of the set built above.
    EXPECT_EQ(comm.Buffers().ReadSize(), 8192);
}

// A pseudo-terminal keeps speed, stop bits and flow control but always
// reports eight data bits and no parity; those are checked in the settings
// the component hands to the line.
TEST_F(ScCommOpen, LineSettingsReachTheLineWhileOpenAndAtTheNextOpening) {
    scline::Settings line;
    comm.SetBaudrate(br19200);
    comm.SetParity(paEven); // stored only while closed
    EXPECT_EQ(comm.LineSettings().parity, scline::kEven);
    comm.Open();
    // The pseudo-terminal keeps the speed, so the 19200 chosen while closed is read back from the
    // tty after Open.
    ASSERT_EQ(scline::Read(comm.Handle(), line), 0);
    EXPECT_EQ(line.baud, 19200u);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(const scline::Settings&)> holds;
        // False for parity and data bits. A pseudo-terminal reports eight bits and no parity
        // whatever was set, so only the component's own LineSettings can show these values.
        bool lineKeepsIt;
    };
    // Each change is made while the port is open. br14400 and br256000 are unusual rates the line
    // still keeps, sb15 shows up in the tty as two stop bits, and the user rate 31250 switches
    // Baudrate to brUser.
    const Case cases[] = {
        {"odd baud rate", [&] { comm.SetBaudrate(br14400); }, [](auto& l) { return l.baud == 14400; }, true},
        {"256000", [&] { comm.SetBaudrate(br256000); }, [](auto& l) { return l.baud == 256000; }, true},
        {"user rate", [&] { comm.SetUserBaudrate(31250); }, [](auto& l) { return l.baud == 31250; }, true},
        {"1.5 stop bits", [&] { comm.SetStopbits(sb15); }, [](auto& l) { return l.twoStopBits; }, true},
        {"cts flow", [&] { comm.FlowControl().SetOutCtsFlow(true); }, [](auto& l) { return l.rtsCts; }, true},
        {"xon/xoff", [&] { comm.FlowControl().SetXonXoffIn(true); }, [](auto& l) { return l.xonIn; }, true},
        {"xon char", [&] { comm.EventChars().SetXonChar('Q'); }, [](auto& l) { return l.xonChar == 'Q'; }, true},
        {"parity check", [&] { comm.SetOptions({coParityCheck}); }, [](auto& l) { return l.parityCheck; }, true},
        {"mark", [&] { comm.SetParity(paMark); }, [](auto& l) { return l.parity == scline::kMark; }, false},
        {"space", [&] { comm.SetParity(paSpace); }, [](auto& l) { return l.parity == scline::kSpace; }, false},
        {"odd", [&] { comm.SetParity(paOdd); }, [](auto& l) { return l.parity == scline::kOdd; }, false},
        {"5 data bits", [&] { comm.SetDatabits(db5); }, [](auto& l) { return l.dataBits == 5; }, false},
    };
    // Every case is checked twice: once in the settings the component hands to the line, and,
    // where the tty keeps the value, again in what the tty reports.
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(c.holds(comm.LineSettings())) << c.what;
        ASSERT_EQ(scline::Read(comm.Handle(), line), 0);
        if (c.lineKeepsIt) {
            EXPECT_TRUE(c.holds(line)) << c.what;
        }
    }
    // The user-rate case left the listed rate at brUser. Picking br9600 then resets the user rate
    // to 0.
    EXPECT_EQ(comm.Baudrate(), brUser);
    comm.SetBaudrate(br9600);
    EXPECT_EQ(comm.UserBaudrate(), 0);

    // An equal value does not touch the line: what the line holds stays.
    scline::Settings other = comm.LineSettings();
    other.baud = 4800;
    // The line is set to 4800 behind the component's back. SetBaudrate with the rate the component
    // already holds writes nothing, so the tty still reports 4800.
    ASSERT_EQ(scline::Apply(comm.Handle(), &other), 0);
    comm.SetBaudrate(br9600);
    ASSERT_EQ(scline::Read(comm.Handle(), line), 0);
    EXPECT_EQ(line.baud, 4800u);
}

TEST_F(ScCommOpen, WithoutUpdateDCBTheLineKeepsItsSettings) {
    scline::Settings before;
    before.baud = 4800;
    before.twoStopBits = true;
    before.xonIn = true;
    // Before the port opens, the peer's end is given 4800 baud, two stop bits and XON/XOFF input.
    ASSERT_EQ(scline::Apply(peer.SlaveFd(), &before), 0);
    comm.SetUpdateDCB(false);
    comm.SetBaudrate(br115200);
    comm.Open();
    // Without UpdateDCB, neither the 115200 chosen before Open nor this change made while open
    // reaches the line, so all three earlier settings remain.
    comm.SetStopbits(sb1);
    scline::Settings line;
    ASSERT_EQ(scline::Read(comm.Handle(), line), 0);
    EXPECT_EQ(line.baud, 4800u);
    EXPECT_TRUE(line.twoStopBits);
    EXPECT_TRUE(line.xonIn);
}

TEST_F(ScCommOpen, EventCharsAreIndependentAndBatchedInAssign) {
    TScEventChars chars;
    // Each character is its own field. Setting the EOF character leaves the event character at 0,
    // and setting the event character then leaves EOF at 26.
    chars.SetEofChar(26);
    EXPECT_EQ(chars.EventChar(), 0);
    chars.SetEventChar('\n');
    EXPECT_EQ(chars.EofChar(), 26);
    EXPECT_EQ(chars.EventChar(), '\n');
    int changes = 0;
    comm.EventChars().SetOnChange([&](TScPersistent&) { ++changes; });
    // SetEventChars copies both characters but raises OnChange only once, not once per character.
    comm.SetEventChars(chars);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(comm.EventChars().EofChar(), 26);
    EXPECT_EQ(comm.EventChars().EventChar(), '\n');
}

TEST_F(ScCommOpen, ReadAndWriteOfAClosedOrQuietPort) {
    // A closed port writes nothing and reads nothing, and raises no error.
    EXPECT_FALSE(comm.WriteText("abc"));
    char buf[4];
    EXPECT_EQ(comm.ReadBuf(buf, 4), 0);
    EXPECT_EQ(comm.InputQueueCount(), 0);
    comm.Open();
    EXPECT_EQ(comm.ReadText(), "");
    ASSERT_TRUE(peer.Write("xyz"));
    // Bytes arrive through the event thread, so the queue is polled for up to 5000 ms until all
    // three are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return comm.InputQueueCount() == 3; }, 5000));
    EXPECT_EQ(comm.ReadText(), "xyz");
    EXPECT_TRUE(comm.WriteText("hello"));
    EXPECT_EQ(peer.ReadCount(5, 5000), "hello");
}

TEST_F(ScCommOpen, DirectWriteReachesTheLineAndReportsAnEmptyTransmitter) {
    comm.SetDirectWrite(true);
    int empty = 0;
    comm.OnTxEmpty = [&](TScComponent*) { ++empty; };
    comm.Open();
    // With DirectWrite no write thread is started. WriteBuf writes on the caller's thread and
    // returns the byte count, which is 6 here.
    EXPECT_FALSE(comm.WriteThreadRunning());
    // DirectWrite adds EV_TXEMPTY to the monitored events, and that is what lets OnTxEmpty fire
    // once the bytes have left.
    EXPECT_EQ(comm.EventMask() & EV_TXEMPTY, EV_TXEMPTY);
    EXPECT_EQ(comm.WriteBuf("direct", 6), 6);
    EXPECT_EQ(peer.ReadCount(6, 5000), "direct");
    EXPECT_TRUE(QTest::qWaitFor([&] { return empty == 1; }, 5000));
}

TEST_F(ScCommOpen, LineControlAndItsRefusals) {
    TScComm closed;
    closed.SetDtr(true); // closed, no handshake: nothing happens
    // With DTR under handshake, the same call is refused even on a closed port.
    closed.FlowControl().SetControlDtr(dtrHandshake);
    EXPECT_EQ(Raised([&] { closed.SetDtr(true); }),
              "DTR line updates not allowed when flowcontrol is set to Handshake.");
    // rtsHandshake and rtsToggle both refuse SetRts, with one shared text.
    for (TScControlRts rts : {rtsHandshake, rtsToggle}) {
        closed.FlowControl().SetControlRts(rts);
        EXPECT_EQ(Raised([&] { closed.SetRts(false); }),
                  "RTS line updates not allowed when flowcontrol is set to Handshake or Toggle.");
    }
    // dtrEnabled leaves DTR to the program, so SetDtr is allowed once the port is open.
    comm.FlowControl().SetControlDtr(dtrEnabled);
    comm.Open();
    // A pseudo-terminal has no modem lines; asking for them counts as done.
    EXPECT_EQ(Raised([&] {
                  comm.SetDtr(true);
                  comm.SetRts(true);
                  comm.SetDtr(false);
              }),
              "");
    // 99 is not a known escape code, so the request fails with EINVAL and the generic
    // comm-function text.
    EXPECT_EQ(Raised([&] { comm.EscapeFunction(99); }), Failure("Error calling comm function", EINVAL));
}

TEST_F(ScCommOpen, ComPortNamesLeadToTheirLinks) {
    const std::string folder = ScUserDataFolder();
    ASSERT_FALSE(folder.empty());
    // LinkAs makes folder + "ports/COM12" lead to the peer's pseudo-terminal, as the resolution at
    // the end of the test shows.
    peer.LinkAs(folder, "COM12");
    struct Case {
        const char* format;
        int port;
        const char* formatted;
    };
    const Case cases[] = {{"COM%d", 12, "COM12"}, {"\\\\.\\COM%d", 12, "\\\\.\\COM12"}};
    for (const Case& c : cases) {
        TScComm port;
        // A no-op sleep keeps each local port's close from waiting.
        port.SetSleep([](int) {});
        port.SetDeviceName(c.format);
        port.SetPortNum(c.port);
        EXPECT_EQ(port.FormattedDeviceName(), c.formatted);
        EXPECT_EQ(Raised([&] { port.Open(); }), "") << c.format;
        EXPECT_TRUE(port.IsOpen());
    }
    // Without a link, the COM number maps to /dev/ttyS with one less. A name that is already a
    // device path is returned unchanged.
    EXPECT_EQ(ScResolvePortName("COM3", "/nowhere"), "/dev/ttyS2");
    EXPECT_EQ(ScResolvePortName("\\\\.\\COM12", folder), folder + "ports/COM12");
    EXPECT_EQ(ScResolvePortName("/dev/ttyUSB0", folder), "/dev/ttyUSB0");
}

TEST_F(ScCommOpen, LoadedOpensOnlyWithAutoOpen) {
    // Loaded is the point where AutoOpen takes effect; with AutoOpen off, the port stays closed.
    comm.Loaded();
    EXPECT_FALSE(comm.IsOpen());
    comm.SetAutoOpen(true);
    comm.Loaded();
    EXPECT_TRUE(comm.IsOpen());
}
