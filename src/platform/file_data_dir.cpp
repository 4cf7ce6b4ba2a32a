#include "platform/file_data_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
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

}  // namespace

FileDataDir::FileDataDir(std::string folder) : _folder(std::move(folder)) {
    while (_folder.size() > 1 && _folder.back() == '/')
        _folder.pop_back();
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

bool FileDataDir::exists(const std::string& name) const {
    if (!_usable(name))
        return false;
    struct stat st;
    return ::stat(full_path(name).c_str(), &st) == 0;
}

std::optional<std::string> FileDataDir::read_text(const std::string& name) const {
    if (!_usable(name))
        return std::nullopt;
    int fd = ::open(full_path(name).c_str(), O_RDONLY | O_CLOEXEC);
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
    if (static_cast<uint64_t>(st.st_size) > MAX_READ_BYTES) {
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
        if (text.size() + static_cast<size_t>(n) > MAX_READ_BYTES) {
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
    const std::string temp = folder + "/" + _temp_prefix(base) + std::to_string(::getpid());

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = failure("open", errno);
        return false;
    }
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
    _remove_leftovers(folder, base);
    return true;
}

void FileDataDir::_remove_leftovers(const std::string& folder, const std::string& name) {
    const std::string prefix = _temp_prefix(name);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        std::string entry_name = entry->d_name;
        if (entry_name.compare(0, prefix.size(), prefix) == 0)
            leftovers.push_back(std::move(entry_name));
    }
    ::closedir(dir);
    for (const std::string& leftover : leftovers)
        ::unlink((folder + "/" + leftover).c_str());
}

bool FileDataDir::remove(const std::string& name) {
    if (!_usable(name))
        return false;
    return ::unlink(full_path(name).c_str()) == 0;
}

bool FileDataDir::rename(const std::string& from, const std::string& to) {
    if (!_usable(from) || !_usable(to))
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
