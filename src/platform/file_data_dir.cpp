#include "platform/file_data_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace {

std::string failure(const char* step, int err) {
    return std::string(step) + ": " + std::strerror(err);
}

// Closes a descriptor without letting close() clobber the errno of an earlier failure.
void close_keeping_errno(int fd) {
    int saved = errno;
    ::close(fd);
    errno = saved;
}

bool write_all(int fd, const std::string& content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool sync_fd(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The folder part of a path that names a file in it.
std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As many links as the system itself follows in one path.
constexpr int MAX_LINK_HOPS = 40;

// The file a write to `path` replaces: `path` itself, or, while it is a symbolic link, what
// the link names (relative links count from the link's own folder). The end of the chain may
// not exist yet; the write then creates it. None, with errno set, for a loop or a link that
// cannot be read.
std::optional<std::string> follow_links(std::string path) {
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0)
            return std::nullopt;
        if (n == 0 || static_cast<size_t>(n) >= sizeof target) {
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return std::nullopt;
        }
        std::string next(target, static_cast<size_t>(n));
        path = next.front() == '/' ? next : folder_of(path) + "/" + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Sixteen hex digits that no other writer draws: the system's random bytes, else (where it has
// none) the clock, the address of a local and a count of calls, which differ between processes.
std::string random_part() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        static uint64_t calls = 0;
        const int local = 0;
        value = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (reinterpret_cast<uintptr_t>(&local) << 16U) ^ (++calls * 0x9E3779B97F4A7C15ULL);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// What follows "<name>.tmp-" in a temporary file this writer makes: "<pid>-<16 hex digits>",
// or "<pid>" alone as earlier versions made them. Any other file is someone else's.
bool is_temp_suffix(std::string_view suffix) {
    size_t digits = 0;
    while (digits < suffix.size() && suffix[digits] >= '0' && suffix[digits] <= '9')
        ++digits;
    if (digits == 0)
        return false;
    if (digits == suffix.size())
        return true;
    std::string_view rest = suffix.substr(digits);
    if (rest.size() != 17 || rest[0] != '-')
        return false;
    for (char c : rest.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Tries for a fresh name before giving up: a clash of 64 random bits is next to impossible,
// so repeated clashes mean something else is wrong.
constexpr int TEMP_NAME_TRIES = 8;

// Creates the temporary file exclusively: never one that exists, never through a link.
int create_temp(const std::string& prefix, std::string& temp) {
    for (int attempt = 0; attempt < TEMP_NAME_TRIES; ++attempt) {
        temp = prefix + std::to_string(::getpid()) + "-" + random_part();
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The replacement takes the permission bits and, where the process may, the owner of the file
// it replaces; a new file keeps the mode it was created with.
void keep_mode_of(const std::string& target, int fd) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid)) {
        // Only a privileged process may give a file away; otherwise the owner stays ours.
        const int refused = ::fchown(fd, st.st_uid, st.st_gid);
        (void)refused;
    }
    ::fchmod(fd, st.st_mode & 0777);
}

}  // namespace

FileDataDir::FileDataDir(std::string folder) : _folder(std::move(folder)) {
    while (_folder.size() > 1 && _folder.back() == '/')
        _folder.pop_back();
}

FileDataDir::~FileDataDir() {
    if (_lock_fd >= 0)
        ::close(_lock_fd);
}

bool FileDataDir::_take_lock() {
    if (_lock_fd >= 0) {
        ::close(_lock_fd);
        _lock_fd = -1;
    }
    int fd = ::open(full_path(LOCK_NAME).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return !taken;
    }
    _lock_fd = fd;
    return true;
}

bool FileDataDir::claim() {
    if (_folder.empty())
        return true;
    _claimed = true;
    _held_elsewhere = !_take_lock();
    return !_held_elsewhere;
}

bool FileDataDir::is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string FileDataDir::full_path(const std::string& name) const {
    if (_folder.empty())
        return "";
    if (_folder == "/")
        return "/" + name;
    return _folder + "/" + name;
}

bool FileDataDir::_usable(const std::string& name) const {
    if (!is_plain_name(name)) {
        errno = EINVAL;
        return false;
    }
    if (_folder.empty()) {
        errno = ENOENT;
        return false;
    }
    return true;
}

bool FileDataDir::_writable(const std::string& name) const {
    if (!_usable(name))
        return false;
    if (_held_elsewhere) {
        errno = EBUSY;
        return false;
    }
    return true;
}

bool FileDataDir::exists(const std::string& name) const {
    if (!_usable(name))
        return false;
    struct stat st;
    return ::stat(full_path(name).c_str(), &st) == 0;
}

std::optional<std::string> FileDataDir::read_text(const std::string& name) const {
    return read_text(name, MAX_READ_BYTES);
}

std::optional<std::string> FileDataDir::read_text(const std::string& name, size_t max_bytes) const {
    if (!_usable(name))
        return std::nullopt;
    // Without O_NONBLOCK a FIFO's open waits for a writer; a regular file ignores the flag.
    int fd = ::open(full_path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        close_keeping_errno(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (static_cast<uint64_t>(st.st_size) > max_bytes) {
        ::close(fd);
        errno = EFBIG;
        return std::nullopt;
    }
    // The size is a hint only: the file may change while it is read, so read to the end but
    // never past the limit.
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close_keeping_errno(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (text.size() + static_cast<size_t>(n) > max_bytes) {
            ::close(fd);
            errno = EFBIG;
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

bool FileDataDir::write_atomic(const std::string& name, const std::string& content,
                               std::string& error) {
    if (!_usable(name)) {
        error = failure("open", errno);
        return false;
    }
    if (_held_elsewhere) {
        error = std::string("open: ") + HELD_ELSEWHERE_REASON;
        return false;
    }
    // A folder removed while the game runs is made again (with the owner's lock in it), so
    // that one removal does not fail every later save.
    struct stat folder_st;
    if (::stat(_folder.c_str(), &folder_st) != 0 && errno == ENOENT && ensure_folder(_folder) &&
        _claimed && !_take_lock()) {
        _held_elsewhere = true;
        error = std::string("open: ") + HELD_ELSEWHERE_REASON;
        return false;
    }
    std::optional<std::string> followed = follow_links(full_path(name));
    if (!followed) {
        error = failure("open", errno);
        return false;
    }
    // The temporary file lies beside the file it replaces, so the rename never crosses from
    // one file system to another.
    const std::string& target = *followed;
    const std::string folder = folder_of(target);
    const std::string base = name_of(target);
    std::string temp;
    int fd = create_temp(folder + "/" + _temp_prefix(base), temp);
    if (fd < 0) {
        error = failure("open", errno);
        return false;
    }
    keep_mode_of(target, fd);
    const char* step = nullptr;
    if (!write_all(fd, content))
        step = "write";
    else if (!sync_fd(fd))
        step = "sync";
    if (step) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        error = failure(step, err);
        return false;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        error = failure("write", err);
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        error = failure("rename", err);
        return false;
    }
    // The rename is only durable once the folder's entry is on disk. Some file systems cannot
    // sync a folder (EINVAL); the write has then done all it can.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = failure("sync", errno);
        return false;
    }
    bool synced = sync_fd(dir) || errno == EINVAL;
    int err = errno;
    ::close(dir);
    if (!synced) {
        error = failure("sync", err);
        return false;
    }
    // In the folder this process owns, no other game writes: every temporary file there is a
    // crashed writer's.
    _remove_leftovers(folder, base, _lock_fd >= 0 && folder == _folder);
    return true;
}

void FileDataDir::_remove_leftovers(const std::string& folder, const std::string& name,
                                    bool all_dead) {
    const std::string prefix = _temp_prefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    const auto now = static_cast<long long>(::time(nullptr));
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        std::string entry_name = entry->d_name;
        if (entry_name.compare(0, prefix.size(), prefix) != 0 ||
            !is_temp_suffix(std::string_view(entry_name).substr(prefix.size())))
            continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            (all_dead || now - static_cast<long long>(st.st_mtime) > LEFTOVER_AGE_SECONDS))
            leftovers.push_back(std::move(entry_name));
    }
    for (const std::string& leftover : leftovers)
        ::unlinkat(fd, leftover.c_str(), 0);
    ::closedir(dir);
}

bool FileDataDir::remove(const std::string& name) {
    if (!_writable(name))
        return false;
    return ::unlink(full_path(name).c_str()) == 0;
}

bool FileDataDir::rename(const std::string& from, const std::string& to) {
    if (!_writable(from) || !_writable(to))
        return false;
    return ::rename(full_path(from).c_str(), full_path(to).c_str()) == 0;
}

bool FileDataDir::ensure_folder(const std::string& path) {
    if (path.empty())
        return false;
    // Each prefix ending before a '/' is a parent; the whole path comes last.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
