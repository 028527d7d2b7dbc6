#pragma once
// RequestReminders: the requests past their answer-by date without a
// response (answerOverdue) of the signed-on company and warehouse, each
// mailed again to its supplier with its request drawn anew (RequestMail:
// the request report's bands, its PDF, the response sheet), at most once a
// day per quotation: TRAVO_RECORDATORIO keeps the date each quotation was
// last reminded, written for those sent or kept in the outbox.
//
// A run holds TRAVO_RECORDATORIO for itself from its reading to its
// commit, so two runs at once never remind a quotation twice; what it sent
// is stored in one transaction once the messages are out (a refused store
// is told: the next run sends them again).

#include "host/output/MailSettings.h"
#include "host/session/Session.h"
#include "travo/printing/RequestMail.h"

#include <string>
#include <vector>

namespace travo {

class Module;

struct ReminderCandidate {
    std::string key, number, supplier;
    std::string name, address;  // the supplier's (PRO:RAZONSOCIAL, PRO:E_MAIL)
    int32_t answerBy = 0;
    int32_t lastReminder = 0;   // 0: never reminded
    bool due = false;           // not reminded today
};

struct ReminderResult {
    bool ok = false;                      // read, and (when sent) stored
    std::string error;                    // why not
    std::vector<ReminderCandidate> candidates;
    std::optional<RequestMailResult> mail;   // when something was due (and not a dry run)
    int stored = 0;                       // reminder dates stored
    std::vector<std::string> skipped;     // "00000004 (ya se le recordó hoy)"
    // What the run did, parts joined by `separator`.
    std::string summary(bool dryRun, const std::string &separator = "; ") const;
};

class RequestReminders {
public:
    RequestReminders(host::Session &session, Module &module, host::output::MailSettings settings);

    // `dryRun`: only the list of what is due, nothing sent or stored. Tells
    // nothing itself: the result's summary is the caller's to show.
    ReminderResult run(bool dryRun);

    // The overdue requests with their last reminder, in number order.
    bool readCandidates(int32_t today, std::vector<ReminderCandidate> &out, std::string *error);

private:
    bool store(const RequestMailResult &mail, int32_t today, std::string *error, int *stored);

    host::Session &s_;
    Module &m_;
    host::output::MailSettings settings_;
};

} // namespace travo
