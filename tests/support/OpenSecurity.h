#pragma once
// A security library that lets every user run everything. A control may be
// given rights ("1D" disables it, "1H" hides it) to exercise control security.

#include "host/security/Security.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace testsupport {

struct OpenSecurity : host::Security {
    std::string controlSecurityFlag = "1";
    std::map<std::string, std::string> controlRights;
    // Told the help document each O_TRAERTF asks for.
    std::function<void(const std::string &)> onHelp;

    bool O_VERIFI(std::string_view, std::string_view, std::string_view) override { return true; }
    std::string LEERSPR(std::string_view, std::string_view) override { return controlSecurityFlag; }
    std::string LEERSCC(std::string_view, std::string_view, std::string_view control, std::string_view,
                        uint8_t) override
    {
        auto it = controlRights.find(std::string(control));
        return it == controlRights.end() ? "  " : it->second;
    }
    std::string LEERSFL(std::string_view) override { return std::string(21, ' '); }
    std::string LEERSFC(std::string_view, std::string_view, std::string_view) override { return std::string(25, ' '); }
    void O_TRAERTF(std::string_view document, std::string_view, std::string_view, std::string_view) override
    {
        if (onHelp)
            onHelp(std::string(document));
    }
    void ZUL045(const host::ControlQueue &, const host::FieldQueue &) override {}
};

// A security factory for a module whose every window opens: a fresh
// OpenSecurity for each session.
inline auto openSecurityFactory()
{
    return [](auto & /*session*/, auto & /*seams*/) -> std::unique_ptr<host::Security> {
        return std::make_unique<OpenSecurity>();
    };
}

} // namespace testsupport
