#pragma once
// Code run as an ordinary user, as the program runs for most people: in a
// child process that has given up root for that user and one group. The
// suite runs as root, which every permission check lets through, so the
// paths a user meets are tried only here.
#include <functional>

#include <sys/types.h>

namespace orvane::test {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// True where this process may become another user (it runs as root).
bool CanRunAsOtherUser();

// Runs body as uid with gid as its only group and gives its result, or -1
// when the child could not become that user or ended otherwise. body must
// not use gtest's assertions: they would be lost with the child.
int RunAsUser(uid_t uid, gid_t gid, const std::function<int()>& body);

} // namespace orvane::test
