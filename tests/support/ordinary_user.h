// SPDX-License-Identifier: MIT
#pragma once
// Test support shared by the fault tests of several subsystems.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>

namespace pelka::test_support {

// A folder everyone may list and enter but nobody may write into.
inline constexpr std::filesystem::perms kReadOnlyForAll =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec | std::filesystem::perms::group_read |
    std::filesystem::perms::group_exec | std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

// Permission bits do not stop the superuser, and CI runs as root. While an
// object of this class lives, a process running as root acts with the
// effective user and group of "nobody", so that a read-only folder or an
// unreadable file refuses it as it would refuse a department's user; any
// other user is left as it is. The file system must let "nobody" reach the
// paths a test names (folders from mkdtemp are private to their owner).
class OrdinaryUser {
public:
    OrdinaryUser() : root_(::geteuid() == 0) {
        if (!root_) return;
        switched_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        if (!switched_) ::setegid(0);
    }
    ~OrdinaryUser() {
        if (switched_) {
            ::seteuid(0);
            ::setegid(0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // False when root could not give up its rights; the test cannot run then.
    bool ok() const { return !root_ || switched_; }

private:
    static constexpr uid_t kNobody = 65534;
    bool root_;
    bool switched_ = false;
};

}  // namespace pelka::test_support
