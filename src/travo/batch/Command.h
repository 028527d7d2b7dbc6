#pragma once
// Commands of travo-batch. Each command lives in its own file and registers
// itself with a static RegisterCommand object:
//
//   namespace {
//   int run(travo::batch::CommandContext &ctx) { ... return travo::batch::kOk; }
//   travo::batch::RegisterCommand reg({"award", "award NRO_CTZ [--item N] [--undo]",
//                                      "Adjudica una cotización o un item", run});
//   }
//
// Every command but init signs on first (host::SignOnCheck). A command that
// reads or writes module data has its road in commandRoad (Command.cpp):
// the windows it stands for and the controls it uses in them, whose rights
// are checked (WindowRoad.h) before it runs; a command without one is
// refused.

#include "travo/batch/Args.h"
#include "travo/batch/HeadlessSeams.h"
#include "travo/batch/WindowRoad.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host { class Session; }

namespace travo::batch {

// Exit codes.
inline constexpr int kOk = 0;        // done
inline constexpr int kFailed = 1;    // the process ran and reported failure
inline constexpr int kUsage = 2;     // bad usage, or no usable database

// The options given before the command.
struct GlobalOptions {
    std::string url;
    std::string readUrl;             // --read-db (or TRAVO_READ_DB): where the queries read
    std::string user;
    std::string company;
    std::string warehouse;
    std::string site;
    bool yes = false;
    std::string password;            // of the sign-on: TRAVO_PASSWORD or typed, never an option
};

struct CommandContext {
    host::Session &session;
    Args &args;                      // the command's own arguments
    std::ostream &out;               // results (standard output)
    std::ostream &err;               // messages (standard error)
    HeadlessSeams &seams;
    const GlobalOptions &options;
    // The windows the command stands for, their rights checked before it
    // ran; the last one is the form that stores.
    const WindowRoad *road = nullptr;

    // Writes "travo-batch: text" to err and answers kUsage.
    int usage(const std::string &text) const;
    // On a database that takes no writes, tells so ("travo-batch: ... : what")
    // and answers true; false otherwise.
    bool refuseReadOnly(const std::string &what) const;
    // Writes "caption: text" to err.
    void say(const std::string &caption, const std::string &text) const;
};

struct CommandInfo {
    std::string name;
    std::string synopsis;            // "quotations [--status S]"
    std::string summary;             // one line for --help
    std::function<int(CommandContext &)> run;
    // init creates the schema; every other command wants one in place.
    bool needsSchema = true;
    // init runs before anyone can sign on; every other command signs on.
    bool signsOn = true;
};

// The windows a command stands for, read from a copy of its arguments
// ("answer --item" goes through the item form, "--criteria" through the
// criteria window); an empty road for a command that touches no module
// data (set-password checks ADMIN); nullopt for a command without one.
std::optional<WindowRoad> commandRoad(const std::string &command, Args args);

// rates set: the rates browse's Insertar and the form opened for insert,
// or for a rate already there its Cambiar and the form opened for change.
WindowRoad ratesFormRoad(bool change);

// Whether a command writes to the database: on one that takes no writes
// it is refused before it starts, so that it neither writes an output file
// nor reports what it could not store.
bool commandWrites(const std::string &command);
// Whether a command is a query that reads from the read-only server
// (--read-db) when one is given; every other command works on --db.
bool commandQueries(const std::string &command);

// Commands by name, in name order.
class CommandRegistry {
public:
    static CommandRegistry &instance();
    void add(CommandInfo info);
    const CommandInfo *find(const std::string &name) const;
    const std::vector<CommandInfo> &all() const { return commands_; }

private:
    std::vector<CommandInfo> commands_;
};

struct RegisterCommand {
    explicit RegisterCommand(CommandInfo info) { CommandRegistry::instance().add(std::move(info)); }
};

} // namespace travo::batch
