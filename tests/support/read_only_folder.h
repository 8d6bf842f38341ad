#pragma once
// A folder without write permission while alive, binding for root too.
#include <QDir>
#include <QFile>
#include <QString>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rvx::test {

// Takes the owner's write permission from path. The calling thread also gives up the capabilities
// that let root pass over permissions (it keeps them permitted and takes them back at the end), so
// the folder refuses writes from this thread whoever runs the test.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : path(folder) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (capget(caps_) && (caps_[0].effective & kOverrides)) {
            __user_cap_data_struct reduced[2] = {caps_[0], caps_[1]};
            reduced[0].effective &= ~kOverrides;
            dropped_ = capset(reduced);
        }
    }
    ~ReadOnlyFolder() {
        if (dropped_) capset(caps_);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a file can be made in the folder now (false is what the tests expect).
    bool refuses_writes() const {
        QFile probe(path + "/probe");
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.close();
        probe.remove();
        return false;
    }

    const QString path;

private:
    static constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

    static bool capget(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool capset(__user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct caps_[2] = {};
    bool dropped_ = false;
};

}  // namespace rvx::test
