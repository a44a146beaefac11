#pragma once

#include <sys/resource.h>
#include <unistd.h>

// Lowers the soft limit of open descriptors so that exactly `spare` more can be opened, for root
// too; the old limit comes back when the object goes.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare) {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        const int lowestFree = ::dup(0); // descriptors are handed out lowest first
        ::close(lowestFree);
        rlimit lowered = m_old;
        lowered.rlim_cur = rlim_t(lowestFree + spare);
        m_active = lowestFree >= 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};
