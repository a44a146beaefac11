#include "PseudoFileSystem.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>

namespace {
// statfs's f_type of each, as <linux/magic.h> names them. devtmpfs reports tmpfs's number, so
// it cannot be told apart; it holds device nodes, which are never opened anyway.
constexpr unsigned long kPseudoMagics[] = {
    0x9fa0,     // proc
    0x62656572, // sysfs
    0x1cd1,     // devpts
    0x27e0eb,   // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x6165676c, // pstore
    0xcafe4a11, // bpf
    0x62656570, // configfs
    0xde5e81e4, // efivarfs
    0x19800202, // mqueue
    0x958458f6, // hugetlbfs
    0x65735543, // fusectl
    0x42494e4d, // binfmt_misc
    0x6e736673, // nsfs
};
} // namespace

bool OnPseudoFileSystem(int fd) {
    struct statfs fs {};
    if (fd < 0 || ::fstatfs(fd, &fs) != 0)
        return false;
    const auto type = static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
    for (unsigned long magic : kPseudoMagics)
        if (type == magic)
            return true;
    return false;
}
#else
bool OnPseudoFileSystem(int) {
    return false;
}
#endif
