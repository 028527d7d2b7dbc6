#pragma once
// Puts the C library's numbers under a locale that writes a decimal comma
// (es_CO, else de_DE), as QApplication does when the environment asks for
// one. When neither is installed it is compiled into a temporary folder
// (localedef, LOCPATH). Everything is put back when the object goes.
//
//   testsupport::DecimalCommaLocale comma;
//   if (!comma.active()) GTEST_SKIP() << comma.why();

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        if (const char *old = std::setlocale(LC_NUMERIC, nullptr))
            previous_ = old;
        if (const char *lp = std::getenv("LOCPATH"))
            previousLocpath_ = std::string(lp);
        if (tryInstalled())
            return;
        compile();
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        if (previousLocpath_)
            ::setenv("LOCPATH", previousLocpath_->c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    bool active() const { return active_; }
    const std::string &name() const { return name_; }
    const std::string &why() const { return why_; }

private:
    bool take(const char *name)
    {
        if (!std::setlocale(LC_NUMERIC, name))
            return false;
        if (std::localeconv()->decimal_point[0] != ',') {
            std::setlocale(LC_NUMERIC, previous_.c_str());
            return false;
        }
        name_ = name;
        active_ = true;
        return true;
    }
    bool tryInstalled()
    {
        for (const char *n : {"es_CO.UTF-8", "es_CO.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (take(n))
                return true;
        return false;
    }
    void compile()
    {
        char tmpl[] = "/tmp/travo-locale.XXXXXX";
        if (!::mkdtemp(tmpl)) {
            why_ = "no temporary folder for the locale";
            return;
        }
        dir_ = tmpl;
        const std::string cmd = "localedef -i es_CO -f UTF-8 '" + dir_ + "/es_CO.UTF-8' >/dev/null 2>&1";
        std::system(cmd.c_str());   // warnings give a non-zero status with a usable locale
        ::setenv("LOCPATH", dir_.c_str(), 1);
        if (!take("es_CO.UTF-8"))
            why_ = "no decimal-comma locale: install package locales (es_CO.UTF-8)";
    }

    std::string previous_ = "C";
    std::optional<std::string> previousLocpath_;
    std::string dir_;
    std::string name_;
    std::string why_;
    bool active_ = false;
};

} // namespace testsupport
