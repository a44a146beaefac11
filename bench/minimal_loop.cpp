// The floor for a header scan: list every folder, open, read 4 KiB and close every file.
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Recurses into each subfolder and counts a file once its first read succeeds, even a read of zero
// bytes; a file that fails to open or read is not counted.
void Walk(const std::string& folder, long& files) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        // Goes by d_type alone, so symbolic links and entries reported as DT_UNKNOWN are neither
        // followed nor read.
        if (d->d_type == DT_DIR) {
            Walk(path, files);
        } else if (d->d_type == DT_REG) {
            char buffer[4096];
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd >= 0) {
                if (::read(fd, buffer, sizeof buffer) >= 0)
                    ++files;
                ::close(fd);
            }
        }
    }
    ::closedir(dir);
}
} // namespace

int main(int argc, char** argv) {
    // Needs exactly one folder argument; otherwise it exits with status 2 and prints nothing.
    if (argc != 2)
        return 2;
    long files = 0;
    Walk(argv[1], files);
    std::printf("%ld files\n", files);
    return 0;
}
