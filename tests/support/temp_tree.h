#pragma once
// A temporary folder tree for the browsing tests, removed afterwards, and a way to meet a folder that cannot
// be read even when the tests run as root.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvane::test {

class TempTree {
  public:
    TempTree() {
        std::string templ = (std::filesystem::temp_directory_path() / "orvane-browse-XXXXXX").string();
        char* made = ::mkdtemp(templ.data());
        if (!made) throw std::runtime_error("mkdtemp failed");
        // Resolve links (a temp folder reached through one) so paths compare as the lists report them.
        root_ = std::filesystem::canonical(made).string();
    }
    ~TempTree() {
        // Give back permissions a test took away, so everything can go.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root_, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
        }
        ::chmod(root_.c_str(), 0755);
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

    std::string folder(const std::string& rel) const {
        std::filesystem::create_directories(path(rel));
        return path(rel);
    }
    std::string file(const std::string& rel, const std::string& content = "x") const {
        const std::string p = path(rel);
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + p);
        if (::write(fd, content.data(), content.size()) < 0) throw std::runtime_error("cannot write " + p);
        ::close(fd);
        return p;
    }
    void link(const std::string& target, const std::string& rel) const {
        std::filesystem::create_symlink(target, path(rel));
    }
    // Hands the whole tree to the unprivileged account used by Unprivileged below.
    void giveAway() const {
        if (::geteuid() != 0) return;
        for (auto& e : std::filesystem::recursive_directory_iterator(root_)) {
            if (::lchown(e.path().c_str(), nobody, nobody) != 0) throw std::runtime_error("lchown failed");
        }
        if (::chown(root_.c_str(), nobody, nobody) != 0) throw std::runtime_error("chown failed");
    }

    static constexpr uid_t nobody = 65534;

  private:
    std::string root_;
};

// Root reads any folder whatever its mode, so a test about a folder without permission runs as an ordinary
// account for its duration. Only the effective id changes; it comes back at the end of the scope.
class Unprivileged {
  public:
    Unprivileged() {
        if (::geteuid() == 0) {
            if (::setegid(TempTree::nobody) != 0 || ::seteuid(TempTree::nobody) != 0) {
                throw std::runtime_error("cannot drop privileges");
            }
            dropped_ = true;
        }
    }
    ~Unprivileged() {
        if (dropped_) {
            if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

  private:
    bool dropped_ = false;
};

} // namespace orvane::test
