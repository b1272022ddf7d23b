// The program's SIGTERM, SIGINT and SIGHUP handler, raised in this process.
#include "TerminationSignals.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvane;

namespace {

TEST(TerminationSignals, EachSignalLeavesOneWakeUp) {
    TerminationSignals pair;
    ASSERT_TRUE(pair.Caught());
    EXPECT_FALSE(pair.Drain());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        raise(signal);
        EXPECT_TRUE(pair.Drain());
        EXPECT_FALSE(pair.Drain());
    }
}

TEST(TerminationSignals, ASignalOnAFullPairNeitherBlocksNorChangesErrno) {
    TerminationSignals pair;
    ASSERT_TRUE(pair.Caught());
    // A blocking pair would hang the handler below.
    ASSERT_TRUE(fcntl(pair.WriteFd(), F_GETFL) & O_NONBLOCK);

    // Filled to the brim, the pair refuses the handler's byte with EAGAIN,
    // so only a handler that gives errno back leaves the caller's value.
    const char byte = 1;
    while (::send(pair.WriteFd(), &byte, 1, MSG_DONTWAIT) == 1) {
    }
    ASSERT_EQ(errno, EAGAIN);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        errno = EDOM;
        raise(signal);
        EXPECT_EQ(errno, EDOM);
    }
    // The bytes already waiting are the wake-up.
    EXPECT_TRUE(pair.Drain());
    EXPECT_FALSE(pair.Drain());
}

TEST(TerminationSignals, ProgramsStartedDoNotInheritThePair) {
    // An inherited descriptor shows, so the probe can see one.
    const int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 0);
    {
        TerminationSignals pair;
        ASSERT_TRUE(pair.Caught());
        QString probe;
        for (const int fd : {inherited, pair.ReadFd(), pair.WriteFd()})
            probe += QString("[ -e /proc/$$/fd/%1 ] && echo %1; ").arg(fd);
        QProcess sh;
        sh.start("/bin/sh", {"-c", probe + "true"});
        ASSERT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()).trimmed(), QString::number(inherited));
    }
    ::close(inherited);
    // The handlers are given back.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

// Started by nohup, or by a shell that keeps it from the terminal, the
// program finds SIGHUP ignored: the terminal's hang-up must not end it then.
TEST(TerminationSignals, AHangUpIgnoredAtTheStartStaysIgnored) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &before);
    {
        TerminationSignals pair;
        ASSERT_TRUE(pair.Caught());
        raise(SIGHUP);
        EXPECT_FALSE(pair.Drain());
        raise(SIGTERM);
        EXPECT_TRUE(pair.Drain());
    }
    struct sigaction now {};
    sigaction(SIGHUP, &before, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

// With no descriptor left for the pair, nothing is caught: the signals keep
// their defaults, so SIGTERM still ends the program instead of waking no one.
TEST(TerminationSignals, WithoutAPairTheSignalsKeepTheirDefaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Every descriptor below the lowest free one is taken; none above is allowed.
            const int lowestFree = ::dup(0);
            ::close(lowestFree);
            rlimit limit{};
            getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(lowestFree);
            setrlimit(RLIMIT_NOFILE, &limit);
            TerminationSignals pair;
            if (pair.Caught() || pair.ReadFd() != -1 || pair.Drain()) {
                std::fputs("caught without a pair\n", stderr);
                std::_Exit(3);
            }
            raise(SIGTERM);
            std::_Exit(4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
