#pragma once
// The outbox: every message is first written whole to a file of its own in
// the outbox folder (MailSettings::outbox), then handed to the SMTP server;
// once the server has taken it, it moves to "enviados" under that folder.
// A message the server did not take stays in the outbox, and sendWaiting()
// hands those to the server again (a later mailing, travo-batch remind).
//
// Nothing here tells the user: each call answers what became of its
// messages, and the caller words it.

#include "host/output/MailMessage.h"
#include "host/output/MailSettings.h"

#include <string>
#include <vector>

namespace host::output {

struct Delivery {
    enum class State {
        Sent,       // the server took it; its file is among the sent ones
        Kept,       // in the outbox, to be sent later (why: `reason`)
        NotWritten, // not even in the outbox (`reason` says why)
    };
    // Why a kept message was not sent.
    enum class Cause { None, Settings, NoServer, NoRecipient, Refused };
    State state = State::NotWritten;
    Cause cause = Cause::None;
    std::string file;     // the .eml: in the outbox (Kept) or among the sent
    std::string reason;   // Spanish, without a final period
    bool sent() const { return state == State::Sent; }
    bool kept() const { return state == State::Kept; }
};

struct WaitingMail {
    std::vector<std::string> sent;   // recipients of each message sent
    int kept = 0;                    // left in the outbox
    std::string reason;              // why the first kept one was not sent
};

class Outbox {
public:
    explicit Outbox(MailSettings settings);

    const MailSettings &settings() const { return settings_; }
    const std::string &folder() const { return settings_.outbox; }

    // `message` into the outbox as "<stamp>-<name>.eml", then to the server.
    Delivery deliver(const MailMessage &message, const std::string &name);

    // The messages waiting in the outbox, each handed to the server again
    // (the oldest first). Each is claimed by renaming it first, so two
    // programs emptying one outbox never send a message twice.
    WaitingMail sendWaiting();

    // The envelope of a stored message: its From and To headers.
    static std::string headerOf(const std::string &mime, const std::string &name);

private:
    // False (d kept, with its cause) when the settings cannot send at all.
    bool canSend(Delivery &d) const;
    bool send(const std::string &from, const std::vector<std::string> &to, const std::string &mime, Delivery &d);
    std::string sentFolder() const;
    // A sent message's file moved among the sent ones; its new path, empty
    // when it could not be moved.
    std::string moveToSent(const std::string &file) const;

    MailSettings settings_;
};

} // namespace host::output
