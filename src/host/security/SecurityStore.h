#pragma once
// Reading and storing the rights of one procedure for one group: what the
// ZUL045 window edits, usable without a window.

#include "host/security/Security.h"
#include "host/session/Session.h"

#include <string>
#include <utility>
#include <vector>

namespace host {

// Control right: the two characters LEERSCC answers ("1"+"D" disable,
// "1"+" " hide, "2"+"D" disable on change, blank none).
struct ControlRight {
    std::string control;
    std::string nivel;   // "", "1", "2"
    std::string modo;    // "", "D", ...
};

struct FieldRight {
    std::string field;
    std::string table;
    std::string prompt;
    bool disable = false, notRequired = false, required = false, hide = false, disableOnChange = false;
    bool blank() const { return prompt.empty() && !disable && !notRequired && !required && !hide && !disableOnChange; }
};

struct TableSwitches {
    std::string table;
    bool apply = false, useGroup = false, close = false;
};

struct ProcedureSecurity {
    std::string application;
    std::string procedure;
    std::string group;                 // blank = every group
    bool controlSecurity = false;      // ZSPR.CTLSEG "1"
    bool run = false;                  // ZPRC of the group
    uint8_t add = 0, change = 0, remove = 0, viewOnly = 0;
    std::vector<ControlRight> controls;
    std::vector<FieldRight> fields;
    std::vector<TableSwitches> tables;
};

class SecurityStore {
public:
    explicit SecurityStore(Session &session) : session_(session) {}

    // The rights stored for these controls and fields (in queue order; the
    // tables are those the fields name, each once).
    ProcedureSecurity load(const std::string &application, const std::string &procedure, const std::string &group,
                           const ControlQueue &controls, const FieldQueue &fields);
    // Stores all of it in one transaction: blank control and field rights
    // delete their rows. False with a message when the database refused.
    bool save(const ProcedureSecurity &s, std::string *error = nullptr);

    // ZGRP: code and description, in code order.
    std::vector<std::pair<std::string, std::string>> groups();

private:
    Session &session_;
};

} // namespace host
