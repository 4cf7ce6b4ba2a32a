/*
 * Keeps named texts in the browser's local storage through the JavaScript bridge. The calls that
 * touch storage first reject a name that is not plain, then build the key from prefix and name and
 * hand it over as pointer and length. The usability probe runs once, at construction, and its
 * answer stays fixed for the object's life.
 */
#include "platform/web/web_data_dir.h"

#include <cstdlib>
#include <utility>

#include "platform/file_data_dir.h"
#include "platform/web/js_bridge.h"

WebDataDir::WebDataDir(std::string prefix)
    : _prefix(std::move(prefix)), _keeps_nothing(mirethul_storage_usable() == 0) {}

std::string WebDataDir::failure_note(const std::string& error) const {
    // Tested first, so a full storage is named as such even when the trial write failed too.
    if (error.find("QuotaExceeded") != std::string::npos)
        return "the browser's storage is full";
    if (_keeps_nothing || error.find("SecurityError") != std::string::npos)
        return "this browser is not keeping saves";
    return "the browser refused to keep it";
}

bool WebDataDir::exists(const std::string& name) const {
    if (!FileDataDir::is_plain_name(name))
        return false;
    std::string key = _key(name);
    return mirethul_storage_has(key.data(), int(key.size())) != 0;
}

std::optional<std::string> WebDataDir::read_text(const std::string& name) const {
    if (!FileDataDir::is_plain_name(name))
        return std::nullopt;
    std::string key = _key(name);
    char* value = mirethul_storage_read(key.data(), int(key.size()));
    if (!value)
        return std::nullopt;
    // The text is copied before the buffer is freed; the buffer belongs to this side once
    // returned.
    std::string text(value);
    std::free(value);
    return text;
}

bool WebDataDir::write_atomic(const std::string& name, const std::string& content,
                              std::string& error) {
    if (!FileDataDir::is_plain_name(name)) {
        error = "open: not a plain file name";
        return false;
    }
    std::string key = _key(name);
    char* reason = nullptr;
    if (mirethul_storage_write(key.data(), int(key.size()), content.data(), int(content.size()),
                               &reason))
        return true;
    // A refusal without a reason leaves the pointer null, which the fallback text and free() both
    // accept.
    error = std::string("write: ") + (reason ? reason : "refused by the browser");
    std::free(reason);
    return false;
}

bool WebDataDir::remove(const std::string& name) {
    if (!FileDataDir::is_plain_name(name))
        return false;
    std::string key = _key(name);
    return mirethul_storage_remove(key.data(), int(key.size())) != 0;
}

std::string WebDataDir::full_path(const std::string& name) const {
    return "localStorage:" + _key(name);
}
