#pragma once
// Sets LC_ALL for the lifetime of the object and puts the old value back: the date formatting
// reads the user's locale from the environment.

#include <cstdlib>
#include <optional>
#include <string>

namespace hmp::test {

class PinnedLocale {
public:
    explicit PinnedLocale(const char* name) {
        if (const char* old = std::getenv("LC_ALL"))
            m_old = old;
        setenv("LC_ALL", name, 1);
    }
    ~PinnedLocale() {
        if (m_old)
            setenv("LC_ALL", m_old->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    std::optional<std::string> m_old;
};

}  // namespace hmp::test
