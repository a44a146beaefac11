#pragma once

// Whether the open descriptor fd (a folder, a file, or one opened with O_PATH) lies on one of
// the kernel's own file systems (proc, sysfs, devpts, cgroup, debugfs, ...): their files are
// views of the kernel, and reading one may take something away (/proc/kmsg) or never end. A
// search never opens a file there. False where the platform has no such file systems, and when
// the system cannot tell.
bool OnPseudoFileSystem(int fd);
