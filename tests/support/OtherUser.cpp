/*
 * Forks, drops the child to one group, the gid and the uid, runs body there, and carries its
 * result back in the exit status.
 */
#include "OtherUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

bool CanRunAsOtherUser() { return ::geteuid() == 0; }

int RunAsUser(uid_t uid, gid_t gid, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // setuid comes last, because once root is given up setgroups and setgid would fail.
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(255);
        // A body that throws gives 254.
        int result = 254;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result & 0xFF);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

} // namespace orvane::test
