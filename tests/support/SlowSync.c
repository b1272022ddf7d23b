/* A slow disk for a process it is preloaded into (LD_PRELOAD): every fsync
 * and fdatasync waits ORVANE_TEST_SYNC_DELAY_MS milliseconds before the real
 * one, as on a USB stick or a network home. With ORVANE_TEST_SYNC_FOLDER set,
 * only descriptors of that folder and the files in it wait, so that the rest
 * of the process runs at the machine's speed. With ORVANE_TEST_SYNC_LOG set,
 * each wait first appends "sync <path>" to that file, so that a test can
 * start another writer exactly while this one is in its flush. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long DelayMs(void) {
    const char* text = getenv("ORVANE_TEST_SYNC_DELAY_MS");
    return text ? strtol(text, NULL, 10) : 0;
}

/* The path the descriptor names; a file still unnamed (O_TMPFILE) reads as
 * "<folder>/#<inode> (deleted)", in its folder all the same. */
static int PathOf(int fd, char* path, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n < 0) return 0;
    path[n] = '\0';
    return 1;
}

static int OnTheSlowDisk(const char* path) {
    const char* folder = getenv("ORVANE_TEST_SYNC_FOLDER");
    if (!folder || !*folder) return 1;
    const size_t length = strlen(folder);
    return strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

static void Note(const char* path) {
    const char* log = getenv("ORVANE_TEST_SYNC_LOG");
    if (!log || !*log) return;
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[PATH_MAX + 16];
    const int n = snprintf(line, sizeof line, "sync %s\n", path);
    if (n > 0) {
        const ssize_t written = write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
        (void)written;
    }
    close(fd);
}

static void Wait(int fd) {
    const long ms = DelayMs();
    if (ms <= 0) return;
    char path[PATH_MAX];
    if (!PathOf(fd, path, sizeof path) || !OnTheSlowDisk(path)) return;
    const int saved = errno;
    Note(path);
    /* A disk's flush is not cut short by a signal. */
    struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    Wait(fd);
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    Wait(fd);
    return real(fd);
}
